#pragma once

#include "application/task/Task.h"
#include "platform/core/Subscriptions.h"
#include "platform/core/Value.h"
#include "platform/net/HttpTypes.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace quenlo::loader {
class XLoader;
}

namespace task::kol {

// One call of the catalogue API: a GET request to the endpoint of the run
// configuration ("app-api-url") whose query carries the device's facts, and
// a JSON reply that is checked and turned into a result in two steps a
// subclass overrides.
//
// Common query: "app-identifier", "app-version", "device-type",
// "device-family", "resolution-x", "resolution-y", "dpi",
// "system-language", and "restriction" only while a content restriction is
// set (never an empty pair in its place). A list goes as one pair per
// element under a name ending in "[]". The query is made once, when the task
// is made: a rerun sends exactly the same request.
//
// Events: "run", "complete" (the result), "error" (std::string:
// "net-communication" for a transport failure or a status other than 200,
// "net-unexpected-data" for a body that is not JSON or does not pass the
// checks), "stop". The task is not killed after its end, only stopped, so
// that the same object can be run again (a retry); its owner kills it.
//
// Subclasses that take arguments store them in their constructor; create()
// runs _initialize() once the object is complete.
class ApiCommonTask : public application::task::Task {
public:
    static constexpr const char* CONFIG_API_URL = "app-api-url";

    ~ApiCommonTask() override;

    // When runnable: the task's run, then the request goes out. A run while
    // running is ignored; a killed task never runs.
    void run() override;
    // When running: the request is abandoned (nothing follows it), then "stop".
    void stop() override;
    // The request is abandoned and dropped; every listener goes.
    void kill() override;

    // The request as it goes out (endpoint and query).
    const platform::net::Request& request() const { return _urlRequest; }

protected:
    ApiCommonTask();

    // Builds the request with the common query; subclasses call it first and
    // then add their own variables.
    void _initialize() override;

    virtual void _onError(const std::string& code);
    virtual void _onComplete(const platform::Value& data);
    // The base accepts every value but null. Subclasses ask it first; an
    // exception (a value of the wrong kind met on the way) counts as invalid.
    virtual bool _validateResponse(const platform::Value& data);
    // The base's result is the value itself. An exception ends the call with
    // "net-unexpected-data".
    virtual std::any _parseResponseData(const platform::Value& data);

    // Appends a query variable; a list goes as one pair per element.
    void addQuery(const std::string& name, const std::string& value);
    void addQuery(const std::string& name, const std::vector<std::string>& values);

    platform::net::Request _urlRequest;
    std::shared_ptr<quenlo::loader::XLoader> _loader;

private:
    void dropLoader();

    platform::Subscriptions _loaderSubscriptions;
};

} // namespace task::kol
