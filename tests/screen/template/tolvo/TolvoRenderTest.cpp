// Headless pictures of the loyalty screens, written next to the test
// program (or into $KOL_TEST_PNG_DIR) to be looked at: the login, the home
// with its counter and history, a booking's success with a promotion and
// the raised code keyboard, at 1024 x 768 and 2048 x 1536.

#include "screen/template/tolvo/TolvoFlowFixture.h"

#include "platform/display/Renderer.h"
#include "platform/ui/Label.h"
#include "screen/component/keyboard/SoftKeyboard.h"
#include "screen/component/keyboard/SoftKeyboardTriggerInput.h"
#include "screen/popup/tolvo/BookingPopup.h"
#include "screen/template/tolvo/home/TolvoHistoryList.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

using namespace tolvoscreen;
using screen::component::keyboard::SoftKeyboard;

namespace {

std::string out(const std::string& name)
{
    const QByteArray dir = qgetenv("KOL_TEST_PNG_DIR");
    const QString base = dir.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(dir);
    return QDir(base).filePath(QString::fromStdString(name)).toStdString();
}

struct Size {
    double width, height;
    const char* suffix;
};

class TolvoRenderTest : public TolvoFlowFixture, public testing::WithParamInterface<Size> {
protected:
    void SetUp() override
    {
        TolvoFlowFixture::SetUp();
        boot(GetParam().width, GetParam().height);
    }
    void TearDown() override
    {
        SoftKeyboard::disposeAll();
        TolvoFlowFixture::TearDown();
    }
    QString name(const char* stem) const { return QString::fromStdString(out(std::string(stem) + GetParam().suffix + ".png")); }
    // The template lies right under the bar and reaches down to the navigation row.
    void expectUnderTheBar(const TemplateTolvo& t) const
    {
        EXPECT_EQ(t.y(), nav->contextMenu()->menuHeight());
        EXPECT_EQ(t.y() + t.screenHeight(), nav->contentHeight());
    }
};

} // namespace

TEST_P(TolvoRenderTest, TheLoyaltyScreens)
{
    // The login.
    auto t = open();
    ASSERT_NE(login(*t), nullptr);
    expectUnderTheBar(*t);
    frames(100);
    ASSERT_TRUE(platform::display::writeStagePng(stage(), name("tolvo-login")));

    // The home with its counter and history.
    logInOn(*t);
    auto h = home(*t);
    ASSERT_NE(h, nullptr);
    expectUnderTheBar(*t);
    kol->tolvo()->user()->setTolvoBalance(4250);
    ASSERT_TRUE(runUntil([&] { return !h->historyList()->isLoading(); }));
    frames(400);
    ASSERT_TRUE(platform::display::writeStagePng(stage(), name("tolvo-home")));

    // The keyboard, raised from the code field.
    h->codeField()->setFocus();
    frames(300);
    ASSERT_TRUE(SoftKeyboard::isRaised());
    for (const char* key : {"E", "C", "HYPHEN", "I", "7"}) SoftKeyboard::instance()->getKeyObject(key)->trigger();
    frames(100);
    ASSERT_TRUE(platform::display::writeStagePng(stage(), name("tolvo-keyboard")));
    SoftKeyboard::close();

    // A booking with a promotion.
    std::string code;
    for (const auto& c : service->state().codes)
        if (!c.booked && c.promotion) code = c.code;
    ASSERT_FALSE(code.empty());
    h->codeField()->setText(code);
    h->addButton()->trigger();
    std::shared_ptr<screen::popup::tolvo::BookingPopup> popup;
    ASSERT_TRUE(runUntil([&] {
        for (const auto& p : root().popups())
            if (auto b = std::dynamic_pointer_cast<screen::popup::tolvo::BookingPopup>(p)) popup = b;
        return popup && popup->view() == screen::popup::tolvo::BookingPopup::VIEW_SUCCESS;
    }));
    runUntil([&] { return popup->pendingLoads() == 0; });
    frames(300);
    ASSERT_TRUE(platform::display::writeStagePng(stage(), name("tolvo-booking")));
}

INSTANTIATE_TEST_SUITE_P(BothSizes, TolvoRenderTest,
                         testing::Values(Size{1024, 768, ""}, Size{2048, 1536, "-hd"}),
                         [](const testing::TestParamInfo<Size>& info) { return std::string(info.param.suffix[0] ? "hd" : "sd"); });
