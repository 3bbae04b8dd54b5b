#pragma once

#include "model/template/faq/ModelTemplateFaq.h"
#include "platform/display/Sprite.h"

#include <memory>

namespace platform::display {
class Quad;
}
namespace platform::ui {
class Button;
class Label;
}

namespace screen::component::faq {

// One FAQ entry: its question as a toggle button; a tap opens the answer
// below it, another closes it. Question and answer are plain text. After
// every open or close it sends the button's "triggered" (not bubbling).
class FaqEntry final : public platform::display::Sprite {
public:
    FaqEntry(model::tmpl::faq::ModelFaqEntry entry, double width);
    ~FaqEntry() override;

    // The separator's y plus its height; 0 before the entry is built.
    double getRealHeight() const;
    // Disable and enable the question button; nothing before it is built.
    void lock();
    void unlock();
    bool isOpen() const { return _open; }

    const std::shared_ptr<platform::ui::Button>& button() const { return _button; }
    const std::shared_ptr<platform::ui::Label>& answerLabel() const { return _answer; }

    void dispose() override;

protected:
    void onAddedToStage() override;

private:
    void _initialize();
    void toggle();

    model::tmpl::faq::ModelFaqEntry _entry;
    double _width;
    double _scale = 1;
    bool _built = false;
    bool _open = false;
    std::shared_ptr<platform::ui::Button> _button;
    std::shared_ptr<platform::ui::Label> _answer;
    std::shared_ptr<platform::display::Quad> _separator;
};

} // namespace screen::component::faq
