#pragma once

#include <functional>
#include <memory>

namespace platform::display {
class DisplayObject;
class TextField;
} // namespace platform::display

namespace platform::ui {

class TextEditor;

// The settings every control of the component set falls back on, set once
// by the look of the app (or by a test) before controls are made:
// - the text renderer that labels, buttons and item renderers draw their
//   texts with (a TextField by default);
// - the text editor that text inputs edit through (a native line edit that
//   shows nowhere until it is given a window; see NativeTextEditor);
// - the modal overlay that the pop-up manager lays behind modal pop-ups that
//   bring none of their own (a black quad at alpha 0.65 by default);
// - the callouts' distance from the stage edges (16 by default);
// - the screen density in dots per inch that distances in inches are
//   measured with (0, the default, follows the runtime's screenDpi(), or 132
//   when there is no runtime).
class Defaults {
public:
    using TextRendererFactory = std::function<std::shared_ptr<display::TextField>()>;
    using TextEditorFactory = std::function<std::unique_ptr<TextEditor>()>;
    using OverlayFactory = std::function<std::shared_ptr<display::DisplayObject>()>;

    static constexpr double MODAL_OVERLAY_ALPHA = 0.65;
    static constexpr double CALLOUT_STAGE_PADDING = 16;
    static constexpr double FALLBACK_DPI = 132;

    static TextRendererFactory textRendererFactory();
    static void setTextRendererFactory(TextRendererFactory factory);
    // A new text renderer from the current factory.
    static std::shared_ptr<display::TextField> makeTextRenderer();

    static TextEditorFactory textEditorFactory();
    static void setTextEditorFactory(TextEditorFactory factory);
    static std::unique_ptr<TextEditor> makeTextEditor();

    static OverlayFactory modalOverlayFactory();
    static void setModalOverlayFactory(OverlayFactory factory);
    // A black quad at the given alpha: the standard modal overlay.
    static std::shared_ptr<display::DisplayObject> makeOverlay(double alpha);

    static double calloutStagePadding();
    static void setCalloutStagePadding(double padding);

    static double dpi();
    static void setDpi(double dpi);

    // Back to the built-in defaults.
    static void reset();
};

} // namespace platform::ui
