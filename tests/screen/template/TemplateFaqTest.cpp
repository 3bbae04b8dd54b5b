/*
 * Drives TemplateFaq through its search field against a real SQLite database, with a teaser
 * picture that is absent, loads or fails to load. make builds the template on a fresh model and
 * adds it to the root, waitReady pumps the event loop until the ready event has been counted, and
 * search and slide then move between the teaser and the results. The context menu bar is shared by
 * the fixture and the template, which puts its back control on it. Picture loading needs the real
 * event loop, while slides run on the fixture's clock.
 */
#include "screen/template/TemplateFaq.h"

#include "model/base/ModelImage.h"
#include "platform/display/Image.h"
#include "platform/file/FilePath.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "screen/component/faq/FaqEntryList.h"
#include "screen/component/faq/FaqSearchFilter.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/navigator/HorizontalScreenNavigator.h"
#include "support/EventLoop.h"
#include "support/screen/ThemeFixture.h"

#include "../component/faq/FaqFixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

using screen::tmpl::TemplateFaq;

// None leaves the image out of the model, Loads writes a real PNG, and Fails points to a file that
// is not written.
enum class Teaser { None, Loads, Fails };

class TemplateFaqTest : public themetest::ThemeFixture {
protected:
    QTemporaryDir dir;
    std::shared_ptr<TemplateFaq> faq;
    std::shared_ptr<screen::navigator::ContextMenu> bar;
    // Counts ready events for the whole fixture, so a test that builds several templates has to
    // reset it before each make.
    int readies = 0;

    void SetUp() override
    {
        ThemeFixture::SetUp();
        loadTheme();
        faqtest::buildDatabase(dir.filePath("faq.sqlite").toStdString());
        bar = std::make_shared<screen::navigator::ContextMenu>("faq-test-bar", QRectF(0, 0, 1024, 60));
        bar->autoLayout = false;
        root->addChild(bar);
    }

    void TearDown() override
    {
        // The template goes before the bar because its disposal takes the back control off that
        // bar. A test may have disposed it already.
        if (faq && !faq->isDisposed()) faq->dispose();
        faq.reset();
        bar->dispose();
        ThemeFixture::TearDown();
    }

    void make(Teaser teaser)
    {
        auto model = faqtest::faqModel(dir.filePath("faq.sqlite").toStdString());
        if (teaser != Teaser::None) {
            const QString picture = dir.filePath(teaser == Teaser::Loads ? "teaser.png" : "missing.png");
            if (teaser == Teaser::Loads) {
                QImage image(400, 200, QImage::Format_RGB32);
                image.fill(0xFF336699);
                ASSERT_TRUE(image.save(picture));
            }
            auto image = std::make_shared<model::base::ModelImage>();
            image->source["sd"] = platform::file::toUrl(picture.toStdString());
            model->images.emplace();
            model->images->set("teaser", image);
        }
        faq = std::make_shared<TemplateFaq>(model, 1024, 708, 1);
        faq->contextMenu = bar;
        // The listener must be in place before addChild: without a teaser the ready event is sent
        // during the build and would be missed.
        faq->addEventListener(TemplateFaq::EVENT_READY, platform::makeListener([this](platform::Event&) { ++readies; }));
        faq->setY(60);
        root->addChild(faq);
    }

    void waitReady()
    {
        // The check is on the count and not on a new event, so it also passes when ready was sent
        // before the wait began.
        ASSERT_TRUE(testsupport::pumpUntil([this] { return readies > 0; }));
        frames(3);
    }

    // Goes through the text field and its enter event, so the template's own wiring from panel to
    // results is exercised too.
    void search(const std::string& term)
    {
        faq->panel()->input()->setText(term);
        faq->panel()->input()->dispatchEventWith(platform::ui::TextInput::EVENT_ENTER);
    }

    void slide() { clock.advance(600); }

    bool backShown() const
    {
        auto control = bar->getControl(TemplateFaq::BACK_CONTROL);
        // A control missing from the bar and one that is there but hidden both count as not shown.
        return control && control->visible();
    }
};

TEST_F(TemplateFaqTest, ReadyOnceAndTheResultScreensPlace)
{
    struct Case {
        Teaser teaser;
        // Position of the result screen: with a loaded teaser at 0 the results sit at 1, otherwise
        // they take 0 themselves.
        double resultAt;
    };
    for (const auto& c : {Case{Teaser::None, 0}, Case{Teaser::Loads, 1}, Case{Teaser::Fails, 0}}) {
        SCOPED_TRACE(int(c.teaser));
        readies = 0;
        make(c.teaser);
        if (c.teaser == Teaser::None) EXPECT_EQ(readies, 1); // at once, during the build
        waitReady();
        EXPECT_EQ(bool(faq->teaser()), c.teaser == Teaser::Loads);
        if (faq->teaser()) {
            // The screens start at x 320 beside the search panel, which leaves 1024 - 320 = 704
            // for the teaser.
            EXPECT_EQ(faq->teaser()->width(), 1024 - 320);
            EXPECT_EQ(faq->screens()->getCurrentVisible(), 0);
        }
        EXPECT_EQ(faq->screens()->x(), 320);
        EXPECT_EQ(faq->screens()->getScreenAt(c.resultAt), nullptr);
        search("armatur");
        slide();
        ASSERT_NE(faq->screens()->getScreenAt(c.resultAt), nullptr);
        EXPECT_EQ(faq->screens()->getCurrentVisible(), c.resultAt);
        EXPECT_TRUE(faq->entryList()->visible());
        EXPECT_FALSE(faq->emptyMessage()->visible());
        // Without a teaser there is no screen to go back to, so the control stays away even while
        // results show.
        EXPECT_EQ(backShown(), c.teaser == Teaser::Loads);
        search("keinetreffer");
        EXPECT_FALSE(faq->entryList()->visible());
        EXPECT_TRUE(faq->emptyMessage()->visible());
        EXPECT_EQ(faq->emptyMessage()->text(), "Nichts gefunden ");
        frames(5);
        EXPECT_EQ(readies, 1);
        // TearDown disposes just the template held last, so each round has to dispose its own.
        faq->dispose();
    }
}

TEST_F(TemplateFaqTest, BackToTheTeaserAndSlidingInAgain)
{
    make(Teaser::Loads);
    waitReady();
    search("armatur");
    EXPECT_TRUE(faq->screens()->inTransition());
    EXPECT_FALSE(backShown());
    // A search during the slide refills the list; the slide ends where it went.
    search("thermostat");
    slide();
    EXPECT_EQ(faq->screens()->getCurrentVisible(), 1);
    // One entry means the list holds the second term's result and the first term's were cleared.
    EXPECT_EQ(faq->entryList()->entries().size(), 1u);
    ASSERT_TRUE(backShown());
    faq->backButton()->trigger();
    slide();
    EXPECT_EQ(faq->screens()->getCurrentVisible(), 0);
    EXPECT_FALSE(backShown());
    search("armatur");
    slide();
    EXPECT_EQ(faq->screens()->getCurrentVisible(), 1);
    EXPECT_TRUE(backShown());
}

// The navigator disposes the bar's controls when a template covers this
// one; the back control is made anew the next time it shows.
TEST_F(TemplateFaqTest, BackControlAfterTheBarDisposedIt)
{
    make(Teaser::Loads);
    waitReady();
    search("armatur");
    slide();
    ASSERT_TRUE(backShown());
    // Holding the first button keeps the object alive after the bar disposes it, so comparing it
    // with the later one is sound.
    auto first = faq->backButton();
    bar->removeControl(TemplateFaq::BACK_CONTROL); // covered
    EXPECT_TRUE(first->isDisposed());
    search("armatur"); // shown again: no change event while the results show
    // Leaving the results and sliding in again raises the change that the search above did not,
    // and with it a new button.
    faq->screens()->back();
    slide();
    search("armatur");
    slide();
    ASSERT_TRUE(backShown());
    EXPECT_NE(faq->backButton(), first);
    EXPECT_FALSE(faq->backButton()->isDisposed());
    auto second = faq->backButton();
    second->trigger();
    slide();
    EXPECT_EQ(faq->screens()->getCurrentVisible(), 0);
    // Disposal takes it off the bar once; a bar that dropped it is left alone.
    faq->dispose();
    EXPECT_FALSE(bar->hasControl(TemplateFaq::BACK_CONTROL));
    EXPECT_TRUE(second->isDisposed());
}

TEST_F(TemplateFaqTest, DisposedWhileTheTeaserLoads)
{
    make(Teaser::Loads);
    faq->dispose();
    // The condition is never true, so the loop pumps for the full limit and gives a late picture
    // load the chance to send a ready event.
    testsupport::pumpUntil([] { return false; }, 100);
    EXPECT_EQ(readies, 0);
}

} // namespace
