#pragma once

#include "application/update/UpdateImplementation.h"
#include "update/ReminderGate.h"

#include <any>
#include <functional>
#include <memory>
#include <string>

namespace task::kol {
class ApiCommonTask;
}

namespace update {

// What both update checkers share: the reminder gate, one request at a
// time, and the answer to a failed request.
//
// Every check that reaches the server sends a new request (the one before
// is killed), so that it carries the restriction and the installed hashes
// of the moment; a check while a request runs answers "no-update" at once
// and the running one still answers. A failed request is a "no-update",
// with communicationError set for "net-communication" only. dispose()
// kills the request: a pending check then never answers.
class ApiUpdateCheck : public application::update::UpdateImplementation {
public:
    static constexpr double REMIND_INTERVAL = ReminderGate::REMIND_INTERVAL;

    void dispose() override;

    bool isChecking() const { return _checking; }

protected:
    ApiUpdateCheck(std::string reminderKey, bool ignoreRemindIntervals);

    // Whether the gate lets a check ask the server, and no request runs;
    // answers "no-update" itself when not.
    bool mayAsk();
    // Sends the request; `onResult` gets the result of "complete" once the
    // checking state is cleared.
    void ask(std::shared_ptr<task::kol::ApiCommonTask> request, std::function<void(const std::any&)> onResult);
    void answerNoUpdate();

    ReminderGate _gate;
    bool _checking = false;
    std::shared_ptr<task::kol::ApiCommonTask> _task;
};

} // namespace update
