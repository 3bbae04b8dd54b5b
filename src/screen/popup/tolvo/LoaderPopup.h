#pragma once

#include "screen/popup/Popup.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::display {
class DisplayObject;
class Sprite;
} // namespace platform::display

namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui

namespace task::tolvo {
class LoaderTask;
}

namespace screen::popup::tolvo {

// A full-screen popup on black (alpha 0.9), without header, that runs one
// loyalty task and shows it: a loading view (the loader animation above the
// task's loading text) while it runs, an error view (icon, text and a
// button) after it failed. Both views stand in a group whose top is at 34 %
// of the stage height.
//
// The task's "complete" is the popup's "complete" at once; a failure is the
// popup's "error" once the error view's button is tapped (the button takes
// one tap). Closing is the owner's: close() while started, or close(true)
// when the task may end before the popup counts as started (a task that
// completes inside the popup's start()).
//
// Setting a task attaches the popup's handlers to it for good: a first task
// given before a second keeps them, and the popup shows the second from then
// on. Set the task before the popup is pushed.
class LoaderPopup : public Popup {
public:
    static constexpr const char* EVENT_COMPLETE = "complete";
    static constexpr const char* EVENT_ERROR = "error";
    static constexpr const char* VIEW_LOADER = "loader";
    static constexpr const char* VIEW_ERROR = "error";
    static constexpr double CONTENT_TOP = 0.34;
    static constexpr double BACKGROUND_ALPHA = 0.9;
    static constexpr double BUTTON_WIDTH = 0.18;
    static constexpr std::uint32_t COPY_COLOUR = 0xD7D7D7;

    LoaderPopup();
    ~LoaderPopup() override;

    const std::shared_ptr<task::tolvo::LoaderTask>& task() const { return _task; }
    void setTask(std::shared_ptr<task::tolvo::LoaderTask> task);

    // The error view with these texts and icon (an asset name) in place of
    // the task's; its button fires "error".
    void showErrorScreen(const std::string& text, const std::string& buttonText,
                         const std::optional<std::string>& icon = std::nullopt);

    // "loader" or "error".
    const std::string& view() const { return _view; }
    // The loading view's text label, or none while the error view shows.
    const std::shared_ptr<platform::ui::Label>& loadCopy() const { return _loadCopy; }
    // The error view's parts, or none while the loading view shows.
    const std::shared_ptr<platform::display::Sprite>& errorGroup() const { return _errorGroup; }
    const std::shared_ptr<platform::ui::Label>& errorCopy() const { return _errorCopy; }
    const std::shared_ptr<platform::ui::Button>& errorButton() const { return _errorButton; }
    const std::shared_ptr<platform::display::Sprite>& contentGroup() const { return _group; }

    // When startable: runs the task when it is runnable, then starts (unless
    // the task's end closed the popup meanwhile).
    void start() override;
    void stop() override;
    void close(bool force = false) override;
    // Kills the task, then the popup's disposal.
    void dispose() override;

protected:
    // The theme's UI scale, 1 without a theme.
    static double themeScale();
    void _initialize() override;
    // Whether start() runs the task (a runnable one).
    virtual bool _runsTask() const;
    // After the task's "complete": the popup's "complete".
    virtual void onTaskComplete(task::tolvo::LoaderTask& source);
    // Empties the content group (disposing what it held).
    void clearGroup();
    // A label of the popup's copy format: Arial 13, bold and italic, light
    // grey, centred, at x 35 across the stage less twice that, no wrap.
    std::shared_ptr<platform::ui::Label> copyLabel(const std::string& text) const;
    // Moves a group up until its bottom meets the stage's bottom, when it
    // reaches below it.
    void keepOnStage(platform::display::Sprite& group) const;
    std::string _view = VIEW_LOADER;
    std::shared_ptr<platform::display::Sprite> _group;

private:
    enum class ButtonAction { FireError, Retry, ErrorFn };

    void showLoader();
    void buildLoader();
    void buildError(const std::optional<std::string>& icon, const std::optional<std::string>& text,
                    const std::optional<std::string>& buttonText, ButtonAction action);
    void onTaskRun();
    void onTaskUpdate();
    void onTaskError(task::tolvo::LoaderTask& source);
    void onErrorButton();

    std::shared_ptr<task::tolvo::LoaderTask> _task;
    std::shared_ptr<platform::ui::Label> _loadCopy;
    std::shared_ptr<platform::display::Sprite> _errorGroup;
    std::shared_ptr<platform::ui::Label> _errorCopy;
    std::shared_ptr<platform::ui::Button> _errorButton;
    ButtonAction _buttonAction = ButtonAction::FireError;
    bool _buttonUsed = false;
    bool _closing = false;
};

} // namespace screen::popup::tolvo
