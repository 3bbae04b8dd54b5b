/*
 * Runs up to two requests as one task: a token check and then an account request, whose "account"
 * member becomes the user of the loyalty state. run() chooses the way from that state, and step()
 * puts in the next request with the two listeners that move the chain on or end it. Failures go
 * through reset() before "error" is dispatched, so its listeners find the user already dropped.
 */
#include "task/tolvo/StartupTask.h"

#include "app/KolApp.h"
#include "app/tolvo/Tolvo.h"
#include "task/tolvo/AuthTask.h"
#include "task/tolvo/TokenVerifyTask.h"

#include <stdexcept>
#include <utility>

namespace task::tolvo {

StartupTask::StartupTask()
{
    auto* kol = app::KolApp::instance();
    // Refusing to exist without the loyalty state lets the other methods use _tolvo without a null
    // check.
    if (!kol || !kol->tolvo()) throw std::logic_error("The loyalty state does not exist");
    _tolvo = kol->tolvo();
    _loadingText = _tolvo->resources()->getTranslation("interface-loading-general").value_or(std::string());
}

StartupTask::~StartupTask()
{
    releaseCurrent(true);
}

void StartupTask::run()
{
    if (!isRunnable()) return;
    // After a retry the request of the previous round may still be held; it is killed here so that
    // it cannot report into the new one.
    releaseCurrent(true);
    LoaderTask::run();
    // A "run" listener may already have ended the chain, and then no request may start.
    if (_state != STATE_RUN) return;
    if (_tolvo->user()) {
        // A second loyalty template while another still holds its user.
        reset(false);
        failBare();
    } else if (_tolvo->token() && _tolvo->token()->valid()) {
        verify();
    } else {
        dispatchEventWith(EVENT_COMPLETE);
    }
}

void StartupTask::verify()
{
    step(Task::create<TokenVerifyTask>(), &StartupTask::loadAccount);
}

void StartupTask::loadAccount()
{
    step(Task::create<AuthTask>(), &StartupTask::onAccount);
}

void StartupTask::step(std::shared_ptr<InterfaceTask> task, void (StartupTask::*onComplete)())
{
    // The previous request may be dispatching the very "complete" that led here, so it is let go
    // but not killed.
    releaseCurrent(false);
    // The state can change between two steps, for example when the token is no longer valid. The
    // chain then ends with a bare error and keeps the token.
    if (!task->isAvailable()) {
        reset(false);
        failBare();
        return;
    }
    _current = std::move(task);
    _completeListener = platform::makeListener(platform::guarded(*this, [this, onComplete](platform::Event&) {
        (this->*onComplete)();
    }));
    _errorListener = platform::makeListener(platform::guarded(*this, [this](platform::Event&) { onRequestError(); }));
    _current->addEventListener(EVENT_COMPLETE, _completeListener);
    _current->addEventListener(EVENT_ERROR, _errorListener);
    _loadingText = _current->getLoadingText();
    dispatchEventWith(EVENT_UPDATE);
    // An "update" listener may have stopped or killed the chain.
    if (_state != STATE_RUN || !_current) return;
    // The local reference keeps the request alive through run(): if it completes inside that call,
    // the next step() already replaces _current.
    auto current = _current;
    current->run();
}

void StartupTask::onAccount()
{
    // A completion that comes after the chain has left its running state must not set a user.
    if (_state != STATE_RUN || !_current) return;
    _tolvo->setUser(std::make_shared<app::tolvo::TolvoUser>(platform::member(_current->data(), "account")));
    dispatchEventWith(EVENT_COMPLETE);
}

void StartupTask::onRequestError()
{
    if (_state != STATE_RUN || !_current) return;
    // Holds the failed request while its texts are copied, whatever reset() sets off. The copying
    // comes before "error", so listeners read the new texts.
    auto failed = _current;
    reset(failed->replyEndsLogin());
    _errorText = failed->getErrorText();
    _errorButtonText = failed->getErrorButtonText();
    _errorIcon = failed->getErrorIcon();
    _type = failed->type();
    dispatchEventWith(EVENT_ERROR);
}

void StartupTask::reset(bool deleteToken)
{
    if (deleteToken && _tolvo->token()) _tolvo->token()->destroy();
    _tolvo->setUser(nullptr);
}

void StartupTask::failBare()
{
    _errorText.reset();
    _errorButtonText.reset();
    _errorIcon.reset();
    dispatchEventWith(EVENT_ERROR);
}

void StartupTask::stop()
{
    if (!isStopable()) return;
    // _current stays set, so current() still gives the stopped request until a later run(), step
    // or kill releases it.
    if (auto current = _current) current->stop();
    LoaderTask::stop();
}

void StartupTask::kill()
{
    if (!isKillable()) return;
    releaseCurrent(true);
    LoaderTask::kill();
}

void StartupTask::releaseCurrent(bool kill)
{
    // Emptying the member first makes a nested call end at the null check. The listeners go before
    // the kill, so the request cannot call back into the chain while it dies.
    auto current = std::move(_current);
    if (!current) return;
    current->removeEventListener(EVENT_COMPLETE, _completeListener);
    current->removeEventListener(EVENT_ERROR, _errorListener);
    // Otherwise it ends on its own: a request that has just completed
    // stops itself once its listeners have run.
    if (kill) current->kill();
}

} // namespace task::tolvo
