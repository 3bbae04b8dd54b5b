#pragma once

#include "platform/core/EventDispatcher.h"
#include "task/tolvo/LoaderTask.h"

#include <memory>

namespace app::tolvo {
class Tolvo;
}

namespace task::tolvo {

class InterfaceTask;

// Learns whether this device is still logged in: a valid stored token is
// verified (TokenVerifyTask) and the account loaded (AuthTask), one request
// after the other, reported as one task. Its result is the loyalty state.
//
//   a user is already set   no request  "error" without texts; user dropped,
//                                       token kept
//   no valid token          no request  "complete"; no user
//   verification fails      one         "error" with its texts; no user
//   account request fails   both        "error" with its texts; no user
//   both accepted           both        "complete"; valid token and a user
//
// The stored token is deleted only when the server refuses it: a failed
// request whose reply carries a code that ends the login ("logout" or
// "reset"). Offline, a time-out, an unavailable server or a garbled reply
// keep the token and its file, so the next opening verifies again.
//
// Events: "run"; "update" each time a request step begins, its loading text
// already the request's; "complete"; "error". None carries data.
class StartupTask final : public LoaderTask {
public:
    StartupTask();
    ~StartupTask() override;

    // When runnable: the chain above.
    void run() override;
    // When running: the current request is stopped first, then the chain.
    void stop() override;
    // Unless killed: the current request is killed first, then the chain.
    void kill() override;

    // The request that runs or ran last, or none.
    const std::shared_ptr<InterfaceTask>& current() const { return _current; }

private:
    void verify();
    void loadAccount();
    void step(std::shared_ptr<InterfaceTask> task, void (StartupTask::*onComplete)());
    void onAccount();
    void onRequestError();
    // Drops the user; deletes the token when the server refused it.
    void reset(bool deleteToken);
    void failBare();
    void releaseCurrent(bool kill);

    std::shared_ptr<app::tolvo::Tolvo> _tolvo;
    std::shared_ptr<InterfaceTask> _current;
    platform::Listener _completeListener;
    platform::Listener _errorListener;
};

} // namespace task::tolvo
