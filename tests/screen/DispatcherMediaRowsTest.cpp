/*
 * Hands media intents straight to the root and checks where they end up: in a popup, with the
 * system through the fake runtime, or nowhere. The first test boots the app once per device family
 * and runs the same sources through each, because Android passes films and web links to the system
 * where the other families open a popup. The second stays on Android and separates the conditions
 * for handing over a film: its name, its content and its folder. The runtime's lists of opened
 * files and addresses keep growing, so the checks compare them with a size noted beforehand.
 */
#include "screen/ShellFixture.h"

#include "model/base/ModelParameter.h"
#include "screen/popup/ModeTogglePreviewPopup.h"
#include "screen/popup/PdfOnlinePopup.h"
#include "screen/popup/VideoOnlinePopup.h"
#include "screen/popup/VideoPopup.h"
#include "screen/popup/WebviewPopup.h"
#include "support/native/FakeNativeViews.h"

#include <gtest/gtest.h>

using namespace shelltest;

namespace {

// Four lead bytes and 100 zero bytes, 104 in all. The zeros come from the count constructor,
// because a string built from a plain literal would end at the first of them.
const std::string WEBM_HEAD = std::string("\x1A\x45\xDF\xA3", 4) + std::string(100, '\0');

class MediaRowsTest : public ShellFixture {
protected:
    testsupport::native::FakeNativeViews views;

    // The answer and the popup are kept separately, since a route can push a popup and still
    // answer false. The popup is null when the stack did not grow.
    struct Made {
        bool answer;
        std::shared_ptr<screen::popup::PopupBase> popup;
    };
    // Calls the root's intent() directly instead of dispatch(). The title goes into the intent's
    // data, while a "title" among the parameters goes into the model, so a test can set both and
    // see which one wins.
    Made route(const std::string& type, const std::string& source,
               const std::vector<std::pair<std::string, std::string>>& parameters = {},
               std::optional<std::string> title = std::nullopt)
    {
        auto m = intentModel(type, source);
        if (!parameters.empty()) {
            m->parameters = std::make_shared<model::base::ModelParameterCollection>();
            for (const auto& [name, value] : parameters)
                m->parameters->addParam(std::make_shared<model::base::ModelParameter>(name, value));
        }
        screen::Intent intent(m);
        if (title) intent.data->emplace(screen::Intent::DATA_TITLE, *title);
        const std::size_t before = root().popups().size();
        const bool answer = root().intent(intent);
        Made made{answer, nullptr};
        if (root().popups().size() > before) made.popup = root().popups().back();
        return made;
    }
    // Empties the stack so that the next route starts without popups. Time moves by hand here, so
    // the 300 ms steps are what lets timed work of a popup go on before and after it is closed.
    void clearPopups()
    {
        frames(300);
        while (!root().popups().empty()) {
            auto p = root().popups().back();
            p->close(true);
            // If the popup is still on top after close, it is taken off by hand; otherwise the
            // loop would meet the same one again and might not end.
            if (!root().popups().empty() && root().popups().back() == p) root().popPopup(*p);
            frames(300);
        }
    }
};

} // namespace

TEST_F(MediaRowsTest, TheRowsOfEachFamily)
{
    for (const char* family : {"android", "ios", "desktop"}) {
        SCOPED_TRACE(family);
        // The test framework has already called SetUp once, so the first TearDown pairs with that
        // call, and the last SetUp is paired with the framework's own TearDown. A fresh boot is
        // needed because the family is read from the run configuration given to start().
        TearDown();
        SetUp();
        start(1024, 768, family);
        const bool android = std::string(family) == "android";
        writeText(buildPath("video/film.mp4"), MP4_HEAD);
        writeText(buildPath("html/seite.html"), "<html/>");

        // "video": the relative source against the build.
        const std::size_t openedBefore = runtime.openedFiles().size();
        auto video = route("video", "video/film.mp4", {}, std::string("Filmtitel"));
        EXPECT_TRUE(video.answer);
        if (android) {
            // On Android the film leaves the app: no popup, and one more opened file, given as the
            // absolute path in the build folder.
            EXPECT_EQ(video.popup, nullptr);
            ASSERT_EQ(runtime.openedFiles().size(), openedBefore + 1);
            EXPECT_EQ(runtime.openedFiles().back(), buildPath("video/film.mp4"));
        } else {
            auto popup = std::dynamic_pointer_cast<screen::popup::VideoPopup>(video.popup);
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup->file(), std::optional<std::string>(buildPath("video/film.mp4")));
            EXPECT_EQ(popup->title, std::optional<std::string>("Filmtitel"));
            EXPECT_EQ(runtime.openedFiles().size(), openedBefore) << "never the default application";
        }
        clearPopups();
        // A file URL, as the online dialog sends it, is kept.
        EXPECT_TRUE(route("video", buildUrl("video/film.mp4")).answer);
        clearPopups();
        // Sources that do not resolve.
        for (const char* source : {"../../ausserhalb.mp4", "/etc/hosts", "https://x.test/film.mp4"}) {
            SCOPED_TRACE(source);
            // A path that climbs out of the build, an absolute path and a web address are refused
            // on each family, without a popup.
            auto refused = route("video", source);
            EXPECT_FALSE(refused.answer);
            EXPECT_EQ(refused.popup, nullptr);
        }

        // The online dialogs.
        auto pdfOnline = route("pdf-online", "https://x.test/doc/blatt.pdf");
        EXPECT_TRUE(pdfOnline.answer);
        EXPECT_NE(std::dynamic_pointer_cast<screen::popup::PdfOnlinePopup>(pdfOnline.popup), nullptr);
        clearPopups();
        auto videoOnline = route("video-online", "https://x.test/film/clip.mp4");
        EXPECT_TRUE(videoOnline.answer);
        EXPECT_NE(std::dynamic_pointer_cast<screen::popup::VideoOnlinePopup>(videoOnline.popup), nullptr);
        clearPopups();

        // "webview-popup", remote and local, with the title's precedence.
        struct Web {
            // The fields answer, local and title describe the families with a popup. On Android
            // the expectation is worked out from the source alone.
            const char* source;
            std::vector<std::pair<std::string, std::string>> parameters;
            std::optional<std::string> dataTitle;
            bool answer;
            bool local;
            std::optional<std::string> title;
        };
        // In the first row the data says "Daten" and the parameter says "Parameter", and the data
        // wins; the second has no data title and falls back to the parameter; the third has
        // neither, so the popup has no title.
        const Web webs[] = {
            {"https://x.test/seite", {{"title", "Parameter"}}, std::string("Daten"), true, false, std::string("Daten")},
            {"https://x.test/seite", {{"title", "Parameter"}}, std::nullopt, true, false, std::string("Parameter")},
            {"html/seite.html", {{"local", "true"}}, std::nullopt, true, true, std::nullopt},
            {"../../seite.html", {{"local", "true"}}, std::nullopt, false, true, std::nullopt},
        };
        for (const Web& w : webs) {
            SCOPED_TRACE(w.source);
            const std::size_t urlsBefore = runtime.openedUrls().size();
            auto made = route("webview-popup", w.source, w.parameters, w.dataTitle);
            if (android) {
                EXPECT_EQ(made.popup, nullptr);
                // A web link goes to the system and is answered true. The local page
                // html/seite.html is answered false on Android, although the other families show
                // it in a popup.
                const bool link = std::string(w.source).starts_with("https:");
                EXPECT_EQ(made.answer, link);
                EXPECT_EQ(runtime.openedUrls().size(), urlsBefore + (link ? 1 : 0));
                continue;
            }
            EXPECT_EQ(made.answer, w.answer);
            auto popup = std::dynamic_pointer_cast<screen::popup::WebviewPopup>(made.popup);
            if (!w.answer) {
                EXPECT_EQ(popup, nullptr);
                continue;
            }
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup->isLocal(), w.local);
            // For a local page the popup holds the plain file path in the build folder, not a file
            // URL.
            EXPECT_EQ(popup->url(), w.local ? buildPath(w.source) : std::string(w.source));
            EXPECT_EQ(popup->title, w.title);
            clearPopups();
        }

        // "mode-toggle-preview" pushes and answers false.
        auto preview = route("mode-toggle-preview", "");
        EXPECT_FALSE(preview.answer);
        EXPECT_NE(std::dynamic_pointer_cast<screen::popup::ModeTogglePreviewPopup>(preview.popup), nullptr);
        clearPopups();
    }
}

TEST_F(MediaRowsTest, OnAndroidOnlyAVideoOfTheAppGoesToTheSystem)
{
    start(1024, 768, "android");
    // These two files hold the same bytes as a real film, so it is their names that get them
    // refused. The next one is the reverse: a film's name over plain text.
    writeText(buildPath("video/run.sh"), MP4_HEAD);
    writeText(buildPath("video/start.desktop"), MP4_HEAD);
    writeText(buildPath("video/text.mp4"), "just a text\n");
    writeText(buildPath("video/film.webm"), WEBM_HEAD);
    writeText(kol->directoryTemp() + "/video/clip.mp4", MP4_HEAD);
    // Lies outside both the build and the temp folder, but is a proper film by name and content.
    const std::string outside = runtime.root() + "/elsewhere/clip.mp4";
    writeText(outside, MP4_HEAD);
    struct Case {
        std::string source;
        bool opened;
    };
    // The two clip.mp4 rows have the same name, the same bytes and the same URL form. They differ
    // in the folder alone, and only the one in the temp folder is opened.
    const Case cases[] = {
        {"video/run.sh", false},
        {"video/start.desktop", false},
        {"video/text.mp4", false},
        {platform::file::toUrl(outside), false},
        {"video/film.webm", true},
        {platform::file::toUrl(kol->directoryTemp() + "/video/clip.mp4"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::size_t before = runtime.openedFiles().size();
        EXPECT_EQ(route("video", c.source).answer, c.opened);
        EXPECT_EQ(runtime.openedFiles().size(), before + (c.opened ? 1 : 0));
    }
}
