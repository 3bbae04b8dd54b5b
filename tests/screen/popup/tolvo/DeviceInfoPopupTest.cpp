/*
 * Checks the dialog that shows the device number of the stored token. Its constructor throws when
 * the programme or a valid token is missing, so every test that shows it stores the demo token
 * before making it. Texts are read when the popup is pushed, which is why headline and copy are
 * set between the two steps.
 */
#include "screen/LoyaltyScreenFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopUpManager.h"
#include "screen/popup/tolvo/DeviceInfoPopup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace loyaltyscreen;
using screen::popup::tolvo::DeviceInfoPopup;

namespace {

class DeviceInfoPopupTest : public LoyaltyScreenFixture {
protected:
    void SetUp() override
    {
        LoyaltyScreenFixture::SetUp();
        startLoyalty();
    }
};

// Passes only when the constructor throws a logic_error with the REFUSAL text. Any other kind of
// exception leaves this helper and fails the test that called it.
void expectRefusal()
{
    try {
        DeviceInfoPopup popup;
        ADD_FAILURE() << "the dialog was made";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), DeviceInfoPopup::REFUSAL);
    }
}

} // namespace

TEST_F(DeviceInfoPopupTest, IsRefusedWithoutTheProgrammeOrAValidToken)
{
    // No token stored.
    expectRefusal();
    // A token destroyed again.
    storeDemoToken();
    token().destroy();
    expectRefusal();
    // No programme object.
    kol->setTolvo(nullptr);
    expectRefusal();
}

TEST_F(DeviceInfoPopupTest, ShowsTheDefaultsAndTheDeviceNumberInBold)
{
    storeDemoToken();
    auto popup = std::make_shared<DeviceInfoPopup>();
    root().pushPopup(popup);
    // round(1024 * 0.37) is 379, and the button width below follows from it: round(379 * 0.737) is
    // 279.
    EXPECT_EQ(popup->popupWidth, std::round(1024 * 0.37));
    EXPECT_EQ(popup->paddingLeft, 20);
    EXPECT_EQ(popup->paddingBottom, 10);
    EXPECT_EQ(popup->headlineLabel()->text(), "Device information ");
    EXPECT_EQ(popup->copyLabel()->text(), "Your Device-ID: ");
    EXPECT_EQ(popup->numberLabel()->text(), *token().deviceNumber + " ");
    EXPECT_TRUE(popup->numberLabel()->textProperties().textFormat.bold);
    EXPECT_FALSE(popup->copyLabel()->textProperties().textFormat.bold);
    // The number follows the copy on its line.
    EXPECT_EQ(popup->numberLabel()->y(), popup->copyLabel()->y());
    EXPECT_EQ(popup->numberLabel()->x(), popup->copyLabel()->width());
    EXPECT_EQ(popup->copyLabel()->width(), std::round(popup->copyLabel()->textWidth() + 10));
    const auto& button = *popup->closeButton();
    EXPECT_EQ(button.label(), " Close ");
    EXPECT_EQ(button.width(), std::round(popup->popupWidth * 0.737));
    // The height is the button's lower edge plus the padding of 20 above and 10 below.
    EXPECT_EQ(popup->popupHeight, std::ceil(20 + button.y() + button.height() + 10));
}

TEST_F(DeviceInfoPopupTest, ShowsTheGivenTextsAndClosesFromItsButton)
{
    storeDemoToken();
    auto popup = std::make_shared<DeviceInfoPopup>();
    popup->headline = "Geräteinformation";
    popup->copy = "Ihre Geräte-ID:";
    root().pushPopup(popup);
    EXPECT_EQ(popup->headlineLabel()->text(), "Geräteinformation ");
    EXPECT_EQ(popup->copyLabel()->text(), "Ihre Geräte-ID: ");
    EXPECT_EQ(platform::ui::PopUpManager::forStage(stage()).popUpCount(), 1);
    popup->closeButton()->trigger();
    // No frames run in between: the button takes the dialog away within the call. The test's own
    // pointer keeps the object alive for the checks that follow.
    EXPECT_EQ(platform::ui::PopUpManager::forStage(stage()).popUpCount(), 0);
    EXPECT_TRUE(root().popups().empty());
    EXPECT_TRUE(popup->isDisposed());
}
