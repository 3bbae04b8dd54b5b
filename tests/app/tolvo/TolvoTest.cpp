/*
 * Checks the loyalty state from its small parts upward: the conversion of codes and points, the
 * user record with its events, the text tables, and at last the whole state inside an app object.
 * The first groups need nothing but values and run as tables of cases, whose messages print the
 * value that failed. The last group builds a device, preferences and an app object over a fake
 * runtime, because the state keeps its token in a file in the runtime's storage and is disposed
 * along with the app object.
 */
#include "app/tolvo/Tolvo.h"

#include "app/KolApp.h"
#include "application/core/Preferences.h"
#include "application/device/Device.h"
#include "platform/file/FileSystem.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using app::tolvo::Tolvo;
using app::tolvo::TolvoResources;
using app::tolvo::TolvoUser;
using platform::Value;

namespace {

// The code is a JSON value of any kind, since not only strings may come in; an empty analysis
// means that the code asks for no action.
struct CodeCase {
    Value code;
    std::optional<std::string> analysis;
};

TEST(TolvoTest, AnalyzeErrorCodeReadsTheLastUpperCaseLetter)
{
    // Only the very last character counts, and only as a capital: "100Y" gives "logout" and "100X"
    // gives "reset", but "X1" gives nothing, although it holds an X. Numbers, null and arrays give
    // nothing either, even an array around "X".
    const CodeCase cases[] = {
        {"100Y", "logout"}, {"100X", "reset"}, {"Y", "logout"}, {"100x", std::nullopt}, {"100y", std::nullopt},
        {"000000", std::nullopt}, {"", std::nullopt}, {Value(), std::nullopt}, {0, std::nullopt},
        {Value::array({"X"}), std::nullopt}, {"X1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Tolvo::analyzeErrorCode(c.code), c.analysis) << c.code.dump();
    // Numbers are turned into text and strings pass unchanged, while a boolean has no text.
    EXPECT_EQ(Tolvo::codeText(0), "0");
    EXPECT_EQ(Tolvo::codeText("10X"), "10X");
    EXPECT_EQ(Tolvo::codeText(true), std::nullopt);
}

TEST(TolvoTest, PointsAreSignedWholeNumbersOrZero)
{
    // Fractions are cut toward zero, so -12.9 becomes -12 and not -13. Strings may have blanks
    // around them or a plus sign, but must be a number to their end: "12abc" gives 0, not 12.
    // Values beyond the signed 64-bit range give 0 and are not clamped, as the largest unsigned
    // value shows, and true is not taken for 1.
    const struct {
        Value value;
        std::int64_t points;
    } cases[] = {
        {"1234", 1234},
        {12.9, 12},
        {-5, -5},
        {-12.9, -12},
        {"-7.5", -7},
        {" 42 ", 42},
        {"+3", 3},
        {1099511627776LL, 1099511627776LL},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {std::numeric_limits<std::uint64_t>::max(), 0},
        {1e300, 0},
        {"1e30", 0},
        {"abc", 0},
        {"12abc", 0},
        {"", 0},
        {true, 0},
        {Value(), 0},
        {Value::object(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Tolvo::toPoints(c.value), c.points) << c.value.dump();
}

TEST(TolvoUserTest, TheNameJoinsTheGivenPartsOrIsAnonymous)
{
    // An empty part is treated like a missing one and leaves no extra blank: "Dr.", "" and "Weber"
    // join to "Dr. Weber". Only when nothing is left does the placeholder name stand in.
    const struct {
        std::optional<std::string> title, first, last;
        std::string name;
    } cases[] = {
        {"Dr.", "", "Weber", "Dr. Weber"},
        {std::nullopt, "Anna", "Weber", "Anna Weber"},
        {"Dr.", "Anna", "Weber", "Dr. Anna Weber"},
        {std::nullopt, std::nullopt, "Weber", "Weber"},
        {"", "", "", "Anonymous"},
        {std::nullopt, std::nullopt, std::nullopt, "Anonymous"},
    };
    for (const auto& c : cases) {
        TolvoUser user;
        user.title = c.title;
        user.nameFirst = c.first;
        user.nameLast = c.last;
        EXPECT_EQ(user.getFullQualifiedName(), c.name);
    }
}

TEST(TolvoUserTest, TakesTheAccountObjectAndOnlySupportedInformations)
{
    // The null title must read as missing. Both informations are complete, so "newsletter" can be
    // refused only for its type.
    const Value account = {
        {"title", Value()},
        {"nameFirst", "Anna"},
        {"nameLast", "Weber"},
        {"company", "Weber Bad GmbH"},
        {"tolvoBalance", -5},
        {"tolvoInformation",
         {{"point-expiration", {{"copy", "100 points expire"}, {"button", "Shop"}}},
          {"newsletter", {{"copy", "x"}, {"button", "y"}}}}},
    };
    TolvoUser user(account);
    EXPECT_EQ(user.title, std::nullopt);
    EXPECT_EQ(user.nameFirst, "Anna");
    EXPECT_EQ(user.company, "Weber Bad GmbH");
    EXPECT_EQ(user.tolvoBalance(), -5);
    // Differs from a user made without an account, whose history is an empty array: here it is not
    // known yet.
    EXPECT_EQ(user.tolvoHistory(), std::nullopt) << "an account brings no history";
    EXPECT_TRUE(user.hasTolvoInformation("point-expiration"));
    EXPECT_EQ(user.getTolvoInformation("point-expiration")["button"], "Shop");
    EXPECT_FALSE(user.hasTolvoInformation("newsletter"));

    // A later account without informations keeps the stored ones.
    user.consumeData(Value{{"nameFirst", "Anne"}});
    EXPECT_EQ(user.nameFirst, "Anne");
    // New account data replaces the plain fields as a whole: the missing last name is cleared and
    // the missing balance becomes 0, where it was -5. The informations are the exception.
    EXPECT_EQ(user.nameLast, std::nullopt);
    EXPECT_EQ(user.tolvoBalance(), 0);
    EXPECT_TRUE(user.hasTolvoInformation("point-expiration"));

    EXPECT_TRUE(TolvoUser::supportsType("point-expiration"));
    // Asked with the type alone, the check looks at the type only. Given data as well, it wants
    // both "copy" and "button", and both as text, so a button of 1 is refused.
    EXPECT_FALSE(TolvoUser::supportsType("point-expiration", Value{{"copy", "c"}}));
    EXPECT_FALSE(TolvoUser::supportsType("point-expiration", Value{{"copy", "c"}, {"button", 1}}));
    EXPECT_FALSE(TolvoUser::supportsType("newsletter"));
}

TEST(TolvoUserTest, BalanceEventsOnlyOnAChangeHistoryEventsAlways)
{
    auto user = std::make_shared<TolvoUser>();
    EXPECT_EQ(user->tolvoHistory(), Value::array()) << "a new user has an empty history";
    std::vector<std::string> seen;
    // One listener serves all three events and tells them apart by payload: a balance carries a
    // number, a history its JSON value and an information its type name. The other lookups give
    // null, so each event adds one line.
    auto listener = platform::makeListener([&](platform::Event& e) {
        if (const auto* n = e.dataAs<std::int64_t>()) seen.push_back(e.type() + ":" + std::to_string(*n));
        if (const auto* v = e.dataAs<Value>()) seen.push_back(e.type() + ":" + v->dump());
        if (const auto* t = e.dataAs<std::string>()) seen.push_back(e.type() + ":" + *t);
    });
    for (const char* type : {TolvoUser::EVENT_BALANCE_CHANGE, TolvoUser::EVENT_HISTORY_CHANGE,
                             TolvoUser::EVENT_INFORMATION_CHANGE})
        user->addEventListener(type, listener);

    // A new user's balance is already 0, so this first call changes nothing and sends no event.
    user->setTolvoBalance(0);
    user->setTolvoBalance(120);
    user->setTolvoBalance(120);
    const Value history = Value::array({{{"code", "A1"}}});
    user->setTolvoHistory(history);
    // The same history again still sends its event, unlike the repeated balance of 120 above.
    user->setTolvoHistory(history);
    // Without a button the information is refused and sends nothing; the complete one on the next
    // line is the only one reported.
    user->setTolvoInformation("point-expiration", Value{{"copy", "c"}});
    user->setTolvoInformation("point-expiration", Value{{"copy", "c"}, {"button", "b"}});
    EXPECT_EQ(seen, (std::vector<std::string>{"evt-balance-change:120", "evt-history-change:[{\"code\":\"A1\"}]",
                                              "evt-history-change:[{\"code\":\"A1\"}]",
                                              "evt-information-change:point-expiration"}));

    user->dispose();
    // After dispose the history is absent, not the empty array of a new user.
    EXPECT_EQ(user->tolvoHistory(), std::nullopt);
    EXPECT_FALSE(user->hasTolvoInformation("point-expiration"));
    // A late setter call on a disposed user has to be harmless; the count stays at the four events
    // seen before.
    user->setTolvoBalance(7);
    EXPECT_EQ(seen.size(), 4u) << "no listener after dispose";
}

TEST(TolvoResourcesTest, BuiltInTextsInGermanForDeuOnlyWithTemplateTextsOver)
{
    EXPECT_EQ(TolvoResources("deu").getTranslation("interface-loading-general"), "Bitte warten");
    EXPECT_EQ(TolvoResources("fra").getTranslation("interface-loading-general"), "Please wait");
    // Only the exact three-letter key selects German, so the two-letter "de" falls back to English
    // like any other language.
    EXPECT_EQ(TolvoResources("de").getTranslation("interface-loading-general"), "Please wait");
    // Both built-in tables have the same size; a text added to one belongs in the other too.
    EXPECT_EQ(TolvoResources::builtinTexts("deu").size(), 14u);
    EXPECT_EQ(TolvoResources::builtinTexts("eng").size(), 14u);

    TolvoResources texts("eng");
    // Added texts replace a built-in one ("button-label-ok") or stand beside the rest
    // ("screen-received-headline"). The number under "n" is no text and is left out without
    // spoiling the others.
    texts.addTranslations(Value{{"button-label-ok", "Alright"}, {"screen-received-headline", "Booked"}, {"n", 3}});
    EXPECT_EQ(texts.getTranslation("button-label-ok"), "Alright");
    EXPECT_EQ(texts.getTranslation("screen-received-headline"), "Booked");
    EXPECT_EQ(texts.getTranslation("n", true), std::nullopt) << "a member that is no text is skipped";
    // An unknown key comes back as its own text, so a gap shows on the screen; with the second
    // argument true the caller gets nothing instead and can tell that it is missing.
    EXPECT_EQ(texts.getTranslation("interface-loading-booking"), "interface-loading-booking");
    EXPECT_EQ(texts.getTranslation("interface-loading-booking", true), std::nullopt);
    EXPECT_TRUE(texts.getConfig("anything").is_null());
    EXPECT_TRUE(texts.getLink("anything").is_null());

    texts.clear();
    // Clearing drops only what was added, so the built-in "OK" shows again in place of "Alright".
    // Disposing drops the built-in texts as well.
    EXPECT_EQ(texts.getTranslation("button-label-ok"), "OK");
    EXPECT_EQ(texts.getTranslation("screen-received-headline", true), std::nullopt);
    texts.dispose();
    EXPECT_EQ(texts.getTranslation("button-label-ok", true), std::nullopt);
}

// The loyalty state inside an app object over the fake runtime.
class TolvoStateTest : public testing::Test {
protected:
    void makeApp(const char* systemLanguage)
    {
        // The language is set before the device is made from this runtime. The order below matters
        // too: the preferences need the device, and the app object needs both.
        runtime.setSystemLanguage(systemLanguage);
        runtime.setNetworkInterfaces({{"eth0", "eth0", "02:42:AC:11:00:02", true}});
        runConfig = Value{{"device", {{"family", "desktop"}, {"type", "desktop"}}}};
        device = std::make_unique<application::device::Device>(runConfig, runtime);
        preferences = std::make_unique<application::core::Preferences>(runConfig, *device);
        kol = std::make_shared<app::KolApp>(*device, *preferences, application::core::Version("1.2.0"));
    }
    ~TolvoStateTest() override
    {
        // A test may have disposed the app object already or let it go, so the pointer is checked
        // and a second dispose must do no harm.
        if (kol) kol->dispose();
    }

    // Members are destroyed in reverse order, so the app object goes before the preferences, the
    // device and the runtime it was built on.
    testsupport::FakeRuntime runtime;
    Value runConfig;
    std::unique_ptr<application::device::Device> device;
    std::unique_ptr<application::core::Preferences> preferences;
    std::shared_ptr<app::KolApp> kol;
};

TEST_F(TolvoStateTest, TheTextsFollowTheAppLanguage)
{
    makeApp("de");
    EXPECT_EQ(Tolvo("de", "deu").resources()->getTranslation("button-label-proceed"), "Fortfahren");
    // The first app object must be gone before makeApp runs again, because that replaces the
    // device and preferences it was made with.
    kol->dispose();
    kol.reset();
    makeApp("fr");
    EXPECT_EQ(Tolvo("fr", "fra").resources()->getTranslation("button-label-proceed"), "Proceed");
}

TEST_F(TolvoStateTest, DisposingTheAppDisposesTheStateAndKeepsTheTokenFile)
{
    makeApp("en");
    auto tolvo = std::make_shared<Tolvo>("de", "deu");
    // Country and language come from the constructor's arguments and not from the app object,
    // which runs in English here.
    EXPECT_EQ(tolvo->country(), "de");
    EXPECT_EQ(tolvo->language(), "deu");
    tolvo->token()->deviceNumber = "D-1";
    tolvo->token()->personalKey = "k";
    tolvo->token()->userId = "u";
    // Writes the token to the file, which the check at the end needs to find.
    ASSERT_TRUE(tolvo->token()->store());
    const std::string file = tolvo->token()->file();
    EXPECT_EQ(file, runtime.storageDirectory() + "/.tolvotoken");

    auto first = std::make_shared<TolvoUser>();
    tolvo->setUser(first);
    auto second = std::make_shared<TolvoUser>();
    tolvo->setUser(second);
    // The state owns its user: setting another one disposes the one before, even while the test
    // still holds a pointer to it.
    EXPECT_TRUE(first->isDisposed()) << "the dropped user is disposed";

    kol->setTolvo(tolvo);
    EXPECT_EQ(kol->tolvo(), tolvo);
    kol->dispose();
    // The app object disposes the state and lets go of it, and the state in turn does the same
    // with its user and token, so afterwards the getters give null.
    EXPECT_EQ(kol->tolvo(), nullptr);
    EXPECT_TRUE(tolvo->isDisposed());
    EXPECT_TRUE(second->isDisposed());
    EXPECT_EQ(tolvo->user(), nullptr);
    EXPECT_EQ(tolvo->token(), nullptr);
    // Disposing frees only what is in memory. The token file stays, so a new state with the same
    // storage starts with a valid token.
    EXPECT_TRUE(platform::file::exists(file));
    EXPECT_TRUE(Tolvo("de", "deu").token()->valid()) << "the next state reads it";
}

} // namespace
