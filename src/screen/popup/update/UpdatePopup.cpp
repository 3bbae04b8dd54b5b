/*
 * Fills the dialog from the container's release notes and wires its two buttons. _initialize takes
 * the installation flag first and then adds the elements from top to bottom. Pressing Update goes
 * through fireDefaultIntent, while Abort goes straight to close. dispose is the counterpart of
 * _initialize: _swapInstallationContext carries between them whether there is a flag to give back.
 */
#include "screen/popup/update/UpdatePopup.h"

#include "app/KolApp.h"
#include "application/utils/ScaleUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/Intent.h"
#include "screen/popup/InstallationFlag.h"
#include "screen/theme/VelmoTheme.h"

namespace screen::popup {

using application::utils::scaled;
using screen::theme::VelmoTheme;

UpdatePopup::UpdatePopup(update::UpdateContainer container, double popupWidth, double popupHeight, double scale)
    : StandardDialogPopup(popupWidth, popupHeight, scale), _container(std::move(container))
{
}

UpdatePopup::~UpdatePopup() = default;

void UpdatePopup::_initialize()
{
    // Remembers whether this dialog took the flag itself. If another holder had it, this stays
    // false and dispose leaves that holder's flag alone.
    _swapInstallationContext = takeInstallationFlag();
    StandardDialogPopup::_initialize();

    std::string headline = _container.getReleaseNote(update::UpdateContainer::NOTE_HEADLINE);
    // The fallback depends on type, where every value other than "app" gets the catalogue
    // headline.
    if (headline.empty())
        headline = text(type == TYPE_APP ? "dialogue-update-app-headline" : "dialogue-update-catalogue-headline");
    _headline = addHeadline(headline, 5 * scale);

    if (_container.context && !_container.context->empty()) {
        auto label = std::make_shared<platform::ui::Label>();
        if (auto theme = VelmoTheme::current())
            theme->applyNewFormatOnProperties(label->textProperties(), true, VelmoTheme::FONT_ARIAL, scaled(13, scale),
                                              VelmoTheme::COLOR_FONT_GRAY_DARK, true);
        label->setWidth(_innerWidth);
        label->setText(*_container.context + " ");
        addElement(label, 10 * scale);
        _context = label;
    }

    const std::string description = _container.getReleaseNote(update::UpdateContainer::NOTE_DESCRIPTION);
    if (!description.empty()) _description = addCopy(description, 20 * scale);

    _updateButton = addButton(text("dialogue-button-update"), 10 * scale);
    _abortButton = addButton(text("dialogue-button-abort"), 0);
    _updateButton->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                    platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                        fireDefaultIntent();
                                    })));
    _abortButton->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                   platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                       close();
                                   })));
    fitTo(*_abortButton);
}

void UpdatePopup::fireDefaultIntent()
{
    // With no default intent, or a null one, pressing Update does nothing and the dialog stays as
    // it is.
    auto it = _container.intents.find(update::UpdateContainer::LINKAGE_DEFAULT);
    if (it == _container.intents.end() || !it->second) return;
    auto pin = lifeline().pin();
    // A new Intent is made from the stored model for each press and disposed after its dispatch,
    // so the button can be pressed repeatedly.
    auto intent = std::make_shared<Intent>(it->second);
    intent->dispatch();
    intent->dispose();
}

void UpdatePopup::dispose()
{
    // The exchange clears the mark while reading it, so a second dispose cannot give the flag back
    // twice.
    if (std::exchange(_swapInstallationContext, false)) giveInstallationFlag();
    _headline.reset();
    _context.reset();
    _description.reset();
    _updateButton.reset();
    _abortButton.reset();
    StandardDialogPopup::dispose();
}

} // namespace screen::popup
