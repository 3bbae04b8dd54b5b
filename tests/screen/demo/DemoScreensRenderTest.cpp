// The screens of the installed demo catalogue (market "de", German) as a user
// reaches them from the navigation bar, headless at 1024 x 768, against the
// local loyalty service with the demo state: the start page, a content page,
// the slide show, the product search, the FAQ and the loyalty programme. The
// pictures go next to the test program or into $KOL_TEST_PNG_DIR.
#include "screen/LoyaltyScreenFixture.h"
#include "screen/demo/DemoInstall.h"

#include "application/utils/BitmapLoader.h"
#include "app/Resources.h"
#include "model/resources/ModelResources.h"
#include "platform/display/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/component/faq/FaqEntry.h"
#include "screen/component/faq/FaqEntryList.h"
#include "screen/component/faq/FaqSearchFilter.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextInput.h"
#include "screen/component/keyboard/SoftKeyboardTriggerInput.h"
#include "screen/component/navigation/NavigationEntry.h"
#include "screen/component/productsearch/ProductDetail.h"
#include "screen/component/productsearch/ProductSearchMatrixFilter.h"
#include "screen/component/productsearch/ProductSearchResult.h"
#include "screen/component/productsearch/ProductTeaser.h"
#include "screen/component/productsearch/ProductTile.h"
#include "screen/navigator/ScreenNavigator.h"
#include "screen/popup/tolvo/BookingPopup.h"
#include "screen/template/TemplateFaq.h"
#include "screen/template/TemplateProductSearch.h"
#include "screen/template/content/TemplateContent.h"
#include "screen/template/slider/TemplateSlideNavigator.h"
#include "screen/template/slider/TemplateSlider.h"
#include "screen/template/tolvo/TemplateTolvo.h"
#include "screen/template/tolvo/TemplateTolvoHome.h"
#include "screen/template/tolvo/TemplateTolvoLogin.h"
#include "screen/template/tolvo/home/TolvoHistoryList.h"
#include "screen/template/tolvo/home/TolvoPointChart.h"
#include "screen/theme/VelmoThemePickerList.h"
#include "support/screen/FindViews.h"
#include "support/screen/ShownTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#ifdef KOL_DEMO_DIR
namespace {

namespace ps = screen::component::productsearch;
using testsupport::screen::shows;
using testsupport::screen::texts;
using screen::tmpl::tolvo::TemplateTolvo;

QString pngOut(const QString& name)
{
    // A variable that is set but empty counts as unset.
    const char* dir = std::getenv("KOL_TEST_PNG_DIR");
    return QDir(dir && *dir ? QString::fromLocal8Bit(dir) : QCoreApplication::applicationDirPath()).filePath(name);
}

// Starts every test with the demo catalogue installed and the navigator resting on the start page.
// The helpers open a screen by tapping its navigation entry, wait for it and write a picture of
// the stage.
class DemoScreensRenderTest : public loyaltyscreen::LoyaltyScreenFixture {
protected:
    std::shared_ptr<screen::navigator::ScreenNavigator> nav;

    void SetUp() override
    {
        LoyaltyScreenFixture::SetUp();
        // Every screen as the app builds it.
        auto& rows = screen::tmpl::TemplateFactory::table();
        // Puts the saved constructors back into the template table before the navigator builds its
        // first screen. The loop stops at the shorter of the two lists, so neither is read past
        // its end.
        for (std::size_t n = 0; n < rows.size() && n < savedRows.size(); ++n) rows[n].construct = savedRows[n];
        start();
        // The files have to be in place before the navigator starts, since the start page shows
        // their contents.
        demoscreen::installDemo(kol->directoryBuild());
        auto resources = std::dynamic_pointer_cast<model::resources::ModelResources>(
            model::ModelParser::parseSource("application/data/resources.xml"));
        // The navigator below dereferences the navigation model, so a failed parse or a missing
        // navigation has to end the setup here.
        ASSERT_TRUE(resources && resources->navigation);
        // The app texts of the resources file, as the app's loading applies them.
        kol->resources()->applyFromModel(resources);
        nav = std::make_shared<screen::navigator::ScreenNavigator>(*resources->navigation);
        root()._onStartup(nav);
        ASSERT_TRUE(runUntil([this] { return nav->contentHeight() > 0 && settled(); }));
        // The bar takes taps once the start page has faded in.
        frames(1000);
    }
    void TearDown() override
    {
        // Drops the fixture's own reference to the navigator before the base class takes down what
        // it was running on.
        nav.reset();
        LoyaltyScreenFixture::TearDown();
    }

    // Network replies and pictures (real time) and the manual clock (50 ms a
    // step) in turn, until done or 400 steps.
    bool runUntil(const std::function<bool()>& done)
    {
        // 400 steps of 50 ms move the manual clock by at most 20 seconds. The condition is tried
        // before the clock moves, so one that already holds costs no time on it.
        for (int n = 0; n < 400; ++n) {
            if (testsupport::pumpUntil(done, 5)) return true;
            frames(50);
        }
        // The last frames(50) may have fulfilled the condition, so it is asked once more.
        return done();
    }
    // True when the top screen is ready, no transition runs and no picture is pending. The check
    // for an empty stack has to come first, because back() needs at least one element.
    bool settled() const
    {
        return !nav->stack().empty() && nav->stack().back()->isReady() && !nav->inTransition()
               && application::utils::BitmapLoader::pendingCount() == 0;
    }
    // Taps the navigation entry of the given type and waits until a screen of type T is on top and
    // the transition has ended. Answers null if the entry is absent or another screen came up, so
    // callers assert the result before using it. Relies on a stack that is not empty, which SetUp
    // has waited for.
    template <class T>
    std::shared_ptr<T> openEntry(const std::string& type)
    {
        auto entry = nav->entry(type);
        EXPECT_TRUE(entry) << type;
        if (!entry) return nullptr;
        tapOn(*entry);
        // The result is ignored on purpose: the check below reports a timeout together with the
        // type of the screen that is really on top.
        runUntil([&] { return !nav->inTransition() && std::dynamic_pointer_cast<T>(nav->stack().back()); });
        EXPECT_TRUE(std::dynamic_pointer_cast<T>(nav->stack().back()))
            << type << ": " << typeid(*nav->stack().back()).name() << " " << nav->stack().size();
        return std::dynamic_pointer_cast<T>(nav->stack().back());
    }
    void shoot(const char* name)
    {
        // Fades and movements get 700 ms on the manual clock first. Pictures are awaited after
        // that, because new ones may be requested in the meantime.
        frames(700);
        runUntil([] { return application::utils::BitmapLoader::pendingCount() == 0; });
        const QString path = pngOut(name);
        ASSERT_TRUE(platform::display::writeStagePng(stage(), path));
        // Reads the file back, so a broken or wrongly sized picture fails as well as a missing
        // one.
        EXPECT_EQ(QImage(path).size(), QSize(1024, 768));
    }
};

} // namespace

TEST_F(DemoScreensRenderTest, StartPageContentPageAndSlideShow)
{
    // SetUp has already waited for the start page, so it is on top of the stack without any tap.
    auto home = std::dynamic_pointer_cast<screen::tmpl::content::TemplateContent>(nav->stack().back());
    ASSERT_TRUE(home);
    EXPECT_TRUE(shows(*home, "Willkommen bei Kolvane"));
    shoot("demo-start.png");

    auto range = openEntry<screen::tmpl::content::TemplateContent>("range");
    ASSERT_TRUE(range);
    EXPECT_TRUE(shows(*range, "Das Sortiment"));
    shoot("demo-content.png");

    auto slider = openEntry<screen::tmpl::slider::TemplateSlider>("inspiration");
    ASSERT_TRUE(slider);
    ASSERT_NE(slider->navigator(), nullptr);
    // The slides load separately from the template, so an open slider screen does not yet mean
    // that its slides are there.
    ASSERT_TRUE(runUntil([&] { return slider->navigator()->isLoaded(); }));
    // The first slide's teaser says it may be dragged.
    EXPECT_GE(slider->navigator()->swipeCount(), 1u);
    shoot("demo-slide-show.png");
}

TEST_F(DemoScreensRenderTest, ProductSearchTilesListAndDetail)
{
    auto search = openEntry<screen::tmpl::TemplateProductSearch>("search");
    ASSERT_TRUE(search);
    // The panel's labels come from the template's texts.
    for (const char* label : {"Produktsuche", "Erweiterte Suche"}) EXPECT_TRUE(shows(*search->filter(), label)) << label;
    // The filter is set directly on the panel, which leaves the layout of its controls out of this
    // test.
    search->filter()->setFilter(1, 3, nullptr, true);
    runUntil([&] { return application::utils::BitmapLoader::pendingCount() == 0; });
    auto tiles = testsupport::screen::findViews<ps::ProductTile>(*search->result());
    ASSERT_FALSE(tiles.empty());
    EXPECT_TRUE(shows(*tiles[0], "Produkte"));
    shoot("demo-search-tiles.png");

    // The event is sent directly instead of tapping, so it does not matter where the tile lies on
    // the stage.
    tiles[0]->dispatchEventWith(ps::ProductTile::EVENT_TRIGGERED);
    // Only the list screen is searched. If the rows do not come in time, the assertion on them
    // below fails.
    runUntil([&] { return !testsupport::screen::findViews<ps::ProductTeaser>(*search->result()->screenAt(ps::ProductSearchResult::SCREEN_LIST)).empty(); });
    auto rows = testsupport::screen::findViews<ps::ProductTeaser>(*search->result()->screenAt(ps::ProductSearchResult::SCREEN_LIST));
    ASSERT_FALSE(rows.empty());
    shoot("demo-search-list.png");

    rows[0]->dispatchEventWith(ps::ProductTeaser::EVENT_TRIGGERED);
    runUntil([&] { return !testsupport::screen::findViews<ps::ProductDetail>(*search->result()->screenAt(ps::ProductSearchResult::SCREEN_DETAIL)).empty(); });
    auto details = testsupport::screen::findViews<ps::ProductDetail>(*search->result()->screenAt(ps::ProductSearchResult::SCREEN_DETAIL));
    // Exactly one detail view may exist; a second would mean that an opening has added to an
    // earlier one.
    ASSERT_EQ(details.size(), 1u);
    EXPECT_TRUE(shows(*details[0], "Art.-Nr.:"));
    EXPECT_TRUE(shows(*details[0], "Downloads"));
    shoot("demo-search-detail.png");
}

TEST_F(DemoScreensRenderTest, FaqWithAnOpenEntry)
{
    // The FAQ sits under "more"; its entry's intent opens it.
    auto intent = std::make_shared<screen::Intent>(
        shelltest::intentModel("template", buildUrl("application/templates/faq.xml")));
    intent->dispatch();
    // The type alone is not enough: the screen can be on the stack while the transition or its
    // pictures are still under way.
    ASSERT_TRUE(runUntil([&] { return settled() && std::dynamic_pointer_cast<screen::tmpl::TemplateFaq>(nav->stack().back()); }));
    auto faq = std::dynamic_pointer_cast<screen::tmpl::TemplateFaq>(nav->stack().back());
    for (const char* label : {"Häufige Fragen", "Kategorie", "Suche nach Kategorie"})
        EXPECT_TRUE(shows(*faq->panel(), label)) << label;
    // Choosing a category fills the list, but the entries come later and have to be awaited before
    // the first one is opened.
    faq->panel()->categoryPicker()->setSelectedIndex(1);
    ASSERT_TRUE(runUntil([&] { return faq->entryList()->entries().size() >= 1; }));
    faq->entryList()->entries()[0]->button()->trigger();
    shoot("demo-faq.png");
}

TEST_F(DemoScreensRenderTest, LoyaltyLoginBookingAndHome)
{
    auto tolvo = openEntry<TemplateTolvo>("loyalty");
    ASSERT_TRUE(tolvo);
    // Both helpers ask for the current screen on every call, because the template replaces the
    // login screen with the home screen. They answer null while another screen is shown, so the
    // waits below test them before going further.
    auto login = [&] { return std::dynamic_pointer_cast<screen::tmpl::tolvo::TemplateTolvoLogin>(tolvo->screen()); };
    auto home = [&] { return std::dynamic_pointer_cast<screen::tmpl::tolvo::TemplateTolvoHome>(tolvo->screen()); };
    ASSERT_TRUE(runUntil([&] { return login() && root().popups().empty(); }));
    EXPECT_EQ(kol->tolvo()->country(), "DE");
    for (const char* label : {"Anmelden", "Registrieren", "Passwort vergessen"})
        EXPECT_TRUE(shows(*login(), label)) << label;
    shoot("demo-loyalty-login.png");

    login()->inputUser()->setText("demo");
    login()->inputPassword()->setText("tolvo-demo");
    login()->loginButton()->trigger();
    // The balance is read only when the home screen is there, no popup is left and the history has
    // finished loading.
    ASSERT_TRUE(runUntil([&] { return home() && root().popups().empty() && !home()->historyList()->isLoading(); }));
    EXPECT_EQ(home()->pointChart()->balance()->text(), "5140");

    // A code of the demo state without a promotion, so the booking ends in
    // the popup's own result.
    const services::loyalty::LoyaltyCode* code = nullptr;
    // "!code" keeps the first match; without it each later match would replace the one found.
    for (const auto& c : service->state().codes)
        if (!code && !c.booked && !c.promotion) code = &c;
    ASSERT_NE(code, nullptr);
    // The code and its value are copied now, because the pointer leads into the service's own
    // state, which the booking goes on to change.
    const std::string booked = code->code;
    const std::int64_t points = code->value;
    home()->codeField()->setText(booked);
    home()->addButton()->trigger();
    // Finds the booking popup among the open ones, or answers null, so the same helper serves to
    // wait for its result and for its closing. The return type is spelled out because a shared
    // pointer and nullptr would not give one deduced type.
    auto booking = [&]() -> std::shared_ptr<screen::popup::tolvo::BookingPopup> {
        for (const auto& p : root().popups())
            if (auto b = std::dynamic_pointer_cast<screen::popup::tolvo::BookingPopup>(p)) return b;
        return nullptr;
    };
    // The popup is there before the service has answered; the button is used only after it reports
    // that it has finished.
    ASSERT_TRUE(runUntil([&] { return booking() && booking()->isFinished(); }));
    booking()->proceedButton()->trigger();
    ASSERT_TRUE(runUntil([&] { return !booking(); })) << root().popups().size();
    ASSERT_TRUE(home());
    // The booking makes the history load again, so the balance and the entries are read after
    // that.
    ASSERT_TRUE(runUntil([&] { return !home()->historyList()->isLoading(); }));
    // The points are added to the balance checked after the login: a code worth 100 would give
    // 5240.
    EXPECT_EQ(home()->pointChart()->balance()->text(), std::to_string(5140 + points));
    bool listed = false;
    // Once the code has been found, "listed" stays true for the remaining entries.
    for (const auto& e : *kol->tolvo()->user()->tolvoHistory()) listed = listed || e.value("code", "") == booked;
    EXPECT_TRUE(listed);
    shoot("demo-loyalty-home.png");
}
#endif
