/*
 * Holds one process-wide set of fallbacks and answers each request from it. Getters return the
 * stored factory or, when it is empty, a built-in one, and the make functions call whatever the
 * getter returns. Changes therefore affect objects made later, not existing ones.
 */
#include "platform/ui/Defaults.h"

#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/NativeTextEditor.h"

namespace platform::ui {

namespace {

struct State {
    Defaults::TextRendererFactory textRenderer;
    Defaults::TextEditorFactory textEditor;
    Defaults::OverlayFactory overlay;
    double calloutPadding = Defaults::CALLOUT_STAGE_PADDING;
    double dpi = 0;
};

// The static is built at first use, so the settings work even when called during the start-up of
// other static objects.
State& state()
{
    static State s;
    return s;
}

} // namespace

Defaults::TextRendererFactory Defaults::textRendererFactory()
{
    if (state().textRenderer) return state().textRenderer;
    return [] { return std::make_shared<display::TextField>(); };
}

// An empty factory is accepted and brings the built-in one back.
void Defaults::setTextRendererFactory(TextRendererFactory factory)
{
    state().textRenderer = std::move(factory);
}

std::shared_ptr<display::TextField> Defaults::makeTextRenderer()
{
    return textRendererFactory()();
}

Defaults::TextEditorFactory Defaults::textEditorFactory()
{
    if (state().textEditor) return state().textEditor;
    return [] { return std::unique_ptr<TextEditor>(std::make_unique<NativeTextEditor>(nullptr)); };
}

void Defaults::setTextEditorFactory(TextEditorFactory factory)
{
    state().textEditor = std::move(factory);
}

std::unique_ptr<TextEditor> Defaults::makeTextEditor()
{
    return textEditorFactory()();
}

Defaults::OverlayFactory Defaults::modalOverlayFactory()
{
    if (state().overlay) return state().overlay;
    return [] { return makeOverlay(MODAL_OVERLAY_ALPHA); };
}

void Defaults::setModalOverlayFactory(OverlayFactory factory)
{
    state().overlay = std::move(factory);
}

// The quad starts at 100 by 100; nothing here fits it to the stage.
std::shared_ptr<display::DisplayObject> Defaults::makeOverlay(double alpha)
{
    auto quad = std::make_shared<display::Quad>(100, 100, 0x000000);
    quad->setAlpha(alpha);
    return quad;
}

double Defaults::calloutStagePadding()
{
    return state().calloutPadding;
}

void Defaults::setCalloutStagePadding(double padding)
{
    state().calloutPadding = padding;
}

// The value set by hand wins, then a positive density from the current runtime, then 132. The
// runtime is asked on each call, so a changed screen density is picked up.
double Defaults::dpi()
{
    if (state().dpi > 0) return state().dpi;
    if (Runtime::hasCurrent() && Runtime::current().screenDpi() > 0) return Runtime::current().screenDpi();
    return FALLBACK_DPI;
}

// Zero, negative and NaN values all become 0, which means no override.
void Defaults::setDpi(double dpi)
{
    state().dpi = dpi > 0 ? dpi : 0;
}

void Defaults::reset()
{
    state() = State{};
}

} // namespace platform::ui
