/*
 * Checks the built-in text tables and the order in which Resources searches for a translation. The
 * BuiltinTexts tests pin the languages, the English texts and the keys each language may leave
 * out. The ResourcesTest fixture then follows a lookup through its steps: the built-in texts of
 * the language asked for, the catalogue's translations, the built-in texts of the current
 * language, English, and finally the key itself or no value. The last tests show how applying a
 * model, clearing and disposing change what those steps can find.
 */
#include "app/BuiltinTexts.h"
#include "app/Resources.h"
#include "model/base/ModelImage.h"
#include "model/resources/ModelResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using app::Resources;

namespace {

// Compared as a sequence, so the order counts. English has to come first because these tests take
// front() of the built-in tables as the English one.
const std::vector<std::string> ALL_LANGUAGES = {"eng", "deu", "qaa", "qac", "zho", "dan", "nld", "fin", "fra",
                                                "ind", "ita", "nor", "pol", "rus", "spa", "swe", "tur", "vie"};

// Keys are compared exactly, so the spelling here has to match the one in the tables.
const std::vector<std::string> PROGRESS_KEYS = {"dialogue-install-progess-cleanup", "dialogue-install-progess-download",
                                                "dialogue-install-progess-init", "dialogue-install-progess-install"};

// The keys a language leaves to English.
std::set<std::string> completedFromEnglish(const std::string& code)
{
    // Of the 32 English keys "qaa" lacks the four progress keys and so has 28 of its own; "fin"
    // lacks one more and has 27. Any other code gives an empty set, meaning that its table must be
    // complete.
    std::set<std::string> keys;
    if (code == "qaa" || code == "fin") keys.insert(PROGRESS_KEYS.begin(), PROGRESS_KEYS.end());
    if (code == "fin") keys.insert("dialogue-install-error-general");
    return keys;
}

// A set drops repeated keys, so its size is the number of distinct keys. It is also sorted, which
// the set difference further down relies on.
std::set<std::string> englishKeys()
{
    std::set<std::string> keys;
    for (const auto& t : app::builtinTexts().front().texts) keys.insert(t.key);
    return keys;
}

// A resources object whose current language the test sets.
class ResourcesTest : public ::testing::Test {
protected:
    std::string current = "eng";
    // The source is a callback that reads the member, so a test switches the language by assigning
    // current, without telling the resources object.
    Resources resources{[this] { return current; }};

    // Takes the language before nullIfMissing, the other way round from getTranslation, because
    // most tests here pass just a language.
    std::optional<std::string> text(const std::string& key, std::optional<std::string> language = std::nullopt,
                                    bool nullIfMissing = false)
    {
        return resources.getTranslation(key, nullIfMissing, language);
    }
};

TEST(BuiltinTexts, HoldTheEighteenLanguagesWithEnglishFirst)
{
    std::vector<std::string> codes;
    for (const auto& l : app::builtinTexts()) codes.push_back(l.code);
    EXPECT_EQ(codes, ALL_LANGUAGES);
    EXPECT_EQ(englishKeys().size(), 32u);
    for (const char* key : {"dialogue-install-progess-init", "dialogue-app-error-headline", "update-app-copy-version"}) {
        EXPECT_TRUE(englishKeys().count(key)) << key;
    }
}

// The keys, spellings as they stand, and their English texts are what the
// dialogues and screens ask for.
TEST(BuiltinTexts, TheEnglishTable)
{
    const std::map<std::string, std::string> expected = {
        {"dialogue-app-error-copy", "The app could not be started.\nPlease try again or reset the app."},
        {"dialogue-app-error-headline", "An error occured!"},
        {"dialogue-button-abort", "Abort"},
        {"dialogue-button-close", "Close"},
        {"dialogue-button-ok", "OK"},
        {"dialogue-button-reset-app", "Reset app"},
        {"dialogue-button-restart-app", "Restart app"},
        {"dialogue-button-retry", "Retry"},
        {"dialogue-button-update", "Update"},
        {"dialogue-install-confirm-copy", "This will remove all product data of your current language."},
        {"dialogue-install-confirm-headline", "Download catalogue"},
        {"dialogue-install-error-critical", "A critical error occured while installing the catalogues. All data was removed and the app must be restarted."},
        {"dialogue-install-error-diskspace-available", "Available:"},
        {"dialogue-install-error-diskspace-prefix", "An error occured while installing the catalogues. Insufficient disk space available."},
        {"dialogue-install-error-diskspace-required", "Required:"},
        {"dialogue-install-error-diskspace-suffix", "Please create free disk space and try again."},
        {"dialogue-install-error-general", "An error occured while installing the catalogues.\nPlease check your internet connection and try again."},
        {"dialogue-install-headline", "Download catalogue"},
        {"dialogue-install-progess-cleanup", "Remove data ..."},
        {"dialogue-install-progess-download", "Download ..."},
        {"dialogue-install-progess-init", "Initialize download package ..."},
        {"dialogue-install-progess-install", "Install catalogue data ..."},
        {"dialogue-remove-catalogue-button", "Remove catalogue"},
        {"dialogue-remove-catalogue-copy", "Do you really want to remove the installed catalogue?"},
        {"dialogue-remove-catalogue-headline", "Remove catalogue"},
        {"tpl-market-button-remove-catalogue", "Delete data"},
        {"tpl-market-button-show-all", "Show all countries / languages"},
        {"tpl-market-error", "Catalogue data could not be retrieved.\nPlease check your internet connection and try again."},
        {"tpl-market-headline", "Welcome"},
        {"tpl-market-loading", "Please wait...\nRetrieving catalogue data from internet."},
        {"tpl-market-subline", "Please select your country and language."},
        {"update-app-copy-version", "Version"},
    };
    // emplace keeps the first text if a key occurs twice, so a duplicate would not show here. The
    // next test catches it while inserting the keys.
    std::map<std::string, std::string> english;
    for (const auto& t : app::builtinTexts().front().texts) english.emplace(t.key, t.text);
    // Comparing whole maps fails on a changed text as well as on a key that was added or removed.
    EXPECT_EQ(english, expected);
}

TEST(BuiltinTexts, EveryLanguageHasEveryKeyOfItsOwnSaveTheCompletedOnes)
{
    const std::set<std::string> english = englishKeys();
    for (const auto& language : app::builtinTexts()) {
        SCOPED_TRACE(language.code);
        std::set<std::string> keys;
        for (const auto& t : language.texts) {
            // insert reports false in second when the key is already in the set.
            EXPECT_TRUE(keys.insert(t.key).second) << "key twice: " << t.key;
            EXPECT_TRUE(english.count(t.key)) << "key unknown to English: " << t.key;
            const std::string text = t.text;
            EXPECT_FALSE(text.empty()) << t.key;
            // The texts hold UTF-8 bytes, which can be negative as plain char, and std::isspace is
            // undefined for such values. The cast brings them into the range 0 to 255.
            EXPECT_FALSE(std::isspace(static_cast<unsigned char>(text.front()))) << t.key;
            EXPECT_FALSE(std::isspace(static_cast<unsigned char>(text.back()))) << t.key;
        }
        // What English has and this language lacks. Both inputs must be sorted, which std::set
        // guarantees.
        std::set<std::string> missing;
        std::set_difference(english.begin(), english.end(), keys.begin(), keys.end(),
                            std::inserter(missing, missing.begin()));
        // Equality works both ways: a newly missing key fails, and so does a key that gets a text
        // of its own while completedFromEnglish still lists it.
        EXPECT_EQ(missing, completedFromEnglish(language.code));
    }
}

TEST_F(ResourcesTest, EveryLanguageAnswersEveryKeyAfterCompletion)
{
    for (const auto& language : app::builtinTexts()) {
        std::set<std::string> own;
        for (const auto& t : language.texts) own.insert(t.key);
        const auto completed = completedFromEnglish(language.code);
        for (const auto& t : app::builtinTexts().front().texts) {
            // With nullIfMissing set, a key found nowhere gives no value. Otherwise the key itself
            // would come back and pass for an answer.
            const auto answer = text(t.key, std::string(language.code), true);
            ASSERT_TRUE(answer) << language.code << " " << t.key;
            // Just the completed keys must equal the English text; for the others it is enough
            // that there is an answer.
            if (completed.count(t.key)) {
                EXPECT_EQ(*answer, t.text) << language.code << " " << t.key;
            }
        }
    }
}

TEST_F(ResourcesTest, QuotedRowsInEveryLanguage)
{
    struct Row {
        const char* code;
        const char* headline;
        const char* retry;
        const char* version;
    };
    const Row rows[] = {
        {"eng", "Welcome", "Retry", "Version"},
        {"deu", "Willkommen", "Erneut versuchen", "Version"},
        {"qaa", "Welcome", "Retry", "Version"},
        {"qac", "Bem-vindo", "Tente novamente", "Versão"},
        {"zho", "欢迎", "重试", "版本"},
        {"dan", "Velkommen", "Prøv igen", "Version"},
        {"nld", "Welkom", "Opnieuw proberen", "Versie"},
        {"fin", "Tervetuloa", "Yritä uudelleen", "Versio"},
        {"fra", "Bienvenue", "Recommencer", "Version"},
        {"ind", "Selamat datang", "Coba kembali", "Versi"},
        {"ita", "Benvenuto", "Riprova", "Versione"},
        {"nor", "Velkommen", "Forsøk igjen", "Versjon"},
        {"pol", "Witaj", "Spróbuj ponownie", "Wersja"},
        {"rus", "Добро пожаловать", "Попробовать снова", "Версия"},
        {"spa", "Bienvenido", "Reintentar", "Versión"},
        {"swe", "Välkommen", "Försök igen", "Version"},
        {"tur", "Hoş geldiniz", "Yeniden dene", "Sürüm"},
        {"vie", "Xin chào!", "Thử lại", "Phiên bản"},
    };
    for (const Row& r : rows) {
        // The current language stays "eng" here, so a code whose table was not found would answer
        // in English and fail in the rows whose texts differ from it.
        EXPECT_EQ(text("tpl-market-headline", r.code), r.headline) << r.code;
        EXPECT_EQ(text("dialogue-button-retry", r.code), r.retry) << r.code;
        EXPECT_EQ(text("update-app-copy-version", r.code), r.version) << r.code;
    }
    // "qaa" has the same three texts as "eng" in the rows above. This line is what tells the two
    // tables apart.
    EXPECT_EQ(text("tpl-market-subline", "eng"), "Please select your country and language.");
    EXPECT_EQ(text("tpl-market-subline", "qaa"),
              "Please select your language. The app will download all product data in your selected language.");
    EXPECT_EQ(text("tpl-market-subline", "qac"),
              "Por favor selecione seu idioma. O aplicativo fará o download de todos os dados do produto no idioma "
              "selecionado.");
    EXPECT_EQ(text("dialogue-button-close", "deu"), "Schließen");
    EXPECT_EQ(text("dialogue-app-error-copy", "eng"), "The app could not be started.\nPlease try again or reset the app.");
    EXPECT_EQ(text("dialogue-app-error-headline", "eng"), "An error occured!");
}

// Step 1: the built-in text of the language asked for wins, even over the catalogue.
TEST_F(ResourcesTest, ExplicitLanguageComesFirst)
{
    // The current language differs from the "deu" asked for below, so a German answer can come
    // only from the explicit language.
    current = "eng";
    // One key that also has a built-in text and one that has none, to show both the text that wins
    // and the fall through to the catalogue.
    resources.addTranslations({{"dialogue-button-abort", "Katalog-Abbruch"}, {"button-back", "Zurück"}});
    EXPECT_EQ(text("dialogue-button-abort", "deu"), "Abbrechen");
    // Completed keys answer English in that language, ahead of the catalogue too.
    resources.addTranslations({{"dialogue-install-progess-init", "from catalogue"}});
    EXPECT_EQ(text("dialogue-install-progess-init", "qaa"), "Initialize download package ...");
    EXPECT_EQ(text("dialogue-install-error-general", "fin"),
              "An error occured while installing the catalogues.\nPlease check your internet connection and try again.");
    // A key without a built-in text goes on to the catalogue, whatever language was asked for.
    EXPECT_EQ(text("button-back", "deu"), "Zurück");
}

TEST_F(ResourcesTest, ExplicitLanguageWithoutBuiltinTextsIsLikeNone)
{
    // A code without a table, an empty code and one in the wrong case, since codes are matched
    // exactly. None of them is an error; the search goes on with the next step.
    for (const std::string language : {"por", "", "DEU"}) {
        SCOPED_TRACE(language);
        // German as the current language shows that the search falls back to it and not straight
        // to English.
        current = "deu";
        EXPECT_EQ(text("tpl-market-headline", language), text("tpl-market-headline"));
        EXPECT_EQ(text("tpl-market-headline", language), "Willkommen");
        // This key is in neither the built-in tables nor the catalogue here, so the key itself
        // comes back.
        EXPECT_EQ(text("button-back", language), "button-back");
    }
}

// Step 2: the catalogue's translations, also an empty one.
TEST_F(ResourcesTest, CatalogueTranslationsComeBeforeTheCurrentLanguage)
{
    current = "deu";
    resources.addTranslations({{"tpl-market-headline", "Hallo"}, {"button-back", "Zurück"}});
    EXPECT_EQ(text("tpl-market-headline"), "Hallo");
    EXPECT_EQ(text("button-back"), "Zurück");

    // Adding a key again replaces its text, here "Hallo" with an empty one. The lookup has to test
    // whether the key is present, not whether the text is empty, or "Willkommen" would come back.
    resources.addTranslations({{"tpl-market-headline", ""}});
    EXPECT_EQ(text("tpl-market-headline"), "") << "a present empty text ends the search";
    // nullIfMissing makes no difference, because an empty text counts as found.
    EXPECT_EQ(text("tpl-market-headline", std::nullopt, true), "");
    resources.addTranslations({{"button-back", ""}});
    EXPECT_EQ(text("button-back"), "");
}

// Step 3: the built-in texts of the current language, asked anew each time.
TEST_F(ResourcesTest, CurrentLanguageIsAskedAtEveryLookup)
{
    // With no catalogue and no explicit language, the answer depends on the current language
    // alone.
    current = "deu";
    EXPECT_EQ(text("tpl-market-headline"), "Willkommen");
    current = "vie";
    EXPECT_EQ(text("tpl-market-headline"), "Xin chào!");
    // Finnish has no text of its own for this key, but its completed table answers already in this
    // step.
    current = "fin";
    EXPECT_EQ(text("dialogue-install-progess-download"), "Download ...") << "completed from English";
}

// Step 4: English when the current language has no built-in texts.
TEST_F(ResourcesTest, EnglishWhenTheCurrentLanguageHasNoTexts)
{
    for (const char* language : {"por", "ces", "hun", "jpn", "kor"}) {
        current = language;
        EXPECT_EQ(text("tpl-market-headline"), "Welcome") << language;
        EXPECT_EQ(text("dialogue-button-abort"), "Abort") << language;
    }
    // Without a callback there is no current language to ask, so the lookup ends at English.
    Resources withoutSource;
    EXPECT_EQ(withoutSource.getTranslation("tpl-market-headline"), "Welcome");
}

// Step 5: the key itself, or none.
TEST_F(ResourcesTest, KeyFoundNowhere)
{
    EXPECT_EQ(text("webview-error"), "webview-error");
    // The same miss as above, but the flag turns the returned key into no value, so a caller can
    // tell a miss from a text.
    EXPECT_EQ(text("webview-error", std::nullopt, true), std::nullopt);
    EXPECT_EQ(text(" tpl-market-headline"), " tpl-market-headline") << "keys are compared exactly";
    // Neither the leading space above nor the capitals here are normalized, and naming a language
    // does not change that.
    EXPECT_EQ(text("TPL-MARKET-HEADLINE", "deu", true), std::nullopt);
}

TEST_F(ResourcesTest, ApplyingAModelReplacesEverythingBefore)
{
    auto normal = std::make_shared<model::base::ModelImage>();
    auto untyped = std::make_shared<model::base::ModelImage>();
    auto first = std::make_shared<model::resources::ModelResources>();
    // The model's translations, images and links are optional, so each has to be created before it
    // can be filled.
    first->translations.emplace();
    first->translations->set(std::string("button-back"), "Back");
    first->translations->set(std::string("imagepopup-error"), "Image missing");
    first->translations->set(std::string("empty"), "");
    first->images.emplace();
    first->images->set(std::string("normal"), normal);
    // An image stored without a type. The lookup with an empty name below must not find it, so a
    // missing type is not treated as "".
    first->images->set(std::nullopt, untyped);
    first->links.emplace();
    first->links->set(std::string("imprint"), "file:///imprint.html");

    EXPECT_EQ(resources.model(), nullptr);
    resources.applyFromModel(first);
    EXPECT_EQ(resources.model(), first);
    EXPECT_EQ(text("imagepopup-error"), "Image missing");
    EXPECT_EQ(text("empty", std::nullopt, true), "") << "an empty text is an answer";
    EXPECT_EQ(resources.getImage("normal"), normal) << "the model's record itself";
    EXPECT_EQ(resources.getImage(""), nullptr) << "an image without a type is found under no name";
    EXPECT_EQ(resources.getLink("imprint"), std::nullopt) << "links are not taken from a model";
    // Added by hand, so that the next model has a link to wipe out.
    resources.addLinks({{"imprint", "file:///imprint.html"}});

    // This model sets translations but neither images nor links. The old ones must go all the
    // same, so applying has to clear first and not just overwrite what the new model brings.
    auto second = std::make_shared<model::resources::ModelResources>();
    second->translations.emplace();
    second->translations->set(std::string("button-back"), "Zurück");
    resources.applyFromModel(second);
    EXPECT_EQ(resources.model(), second);
    EXPECT_EQ(text("button-back"), "Zurück");
    EXPECT_EQ(text("imagepopup-error"), "imagepopup-error") << "a key of the first model is gone";
    EXPECT_EQ(resources.getImage("normal"), nullptr) << "and so are its images";
    EXPECT_EQ(resources.getLink("imprint"), std::nullopt) << "and links added meanwhile";
    EXPECT_EQ(text("tpl-market-headline", "deu"), "Willkommen") << "the built-in texts are rebuilt";

    // A null model is allowed: it drops the current model and its texts, so "button-back" is
    // answered by its key again.
    resources.applyFromModel(nullptr);
    EXPECT_EQ(resources.model(), nullptr);
    EXPECT_EQ(text("button-back"), "button-back");
}

TEST_F(ResourcesTest, ClearAndDispose)
{
    resources.addTranslations({{"button-back", "Back"}});
    resources.addLinks({{"a", "1"}});
    // Adding a link under an existing name replaces it, so "2" is expected below.
    resources.addLinks({{"a", "2"}});
    EXPECT_EQ(resources.getLink("a"), "2");
    resources.addImages({{"teaser", nullptr}, {"", nullptr}});
    EXPECT_EQ(resources.getImage("teaser"), nullptr) << "an entry without an image is skipped";

    // Clearing removes translations and links that were added, while the built-in texts go on
    // answering, as the "OK" below shows.
    resources.clear();
    EXPECT_EQ(text("button-back"), "button-back");
    EXPECT_EQ(resources.getLink("a"), std::nullopt);
    EXPECT_EQ(text("dialogue-button-ok", "deu"), "OK");

    // Dispose goes further than clear: the built-in texts are gone too, so even the English step
    // finds nothing and the flag gives no value.
    resources.dispose();
    EXPECT_EQ(text("tpl-market-headline", std::nullopt, true), std::nullopt) << "nothing is left";
}

} // namespace
