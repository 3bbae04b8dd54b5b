/*
 * Sends one GET request and turns the JSON reply into either a "complete" or an "error" event.
 * _initialize builds the request and the loader and has to come before run(), which sends nothing
 * while there is no loader. The loader's ERROR leads to _onError; its COMPLETE leads to
 * _onComplete, which calls _validateResponse and then _parseResponseData. Request and loader stay
 * in place between runs until kill() drops both.
 */
#include "task/kol/ApiCommonTask.h"

#include "app/KolApp.h"
#include "application/core/AppDescriptor.h"
#include "application/core/Application.h"
#include "application/core/Configuration.h"
#include "application/device/Device.h"
#include "quenlo/errors/ErrorConstants.h"
#include "quenlo/events/EventConstants.h"
#include "quenlo/events/QuenloEvents.h"
#include "quenlo/file/ContentType.h"
#include "quenlo/loader/XLoader.h"

#include <charconv>
#include <cmath>
#include <exception>

namespace task::kol {

using quenlo::errors::ErrorConstants;
using quenlo::loader::XLoader;

namespace {

// A number as its shortest decimal text ("132", "264.5"); "NaN" when the
// runtime reported no density.
std::string decimalText(double value)
{
    // std::to_chars would spell this "nan" in lower case.
    if (std::isnan(value)) return "NaN";
    // The shortest text of a double has at most 24 characters, as in "-2.2250738585072014e-308",
    // so the conversion cannot run out of room and its error code is not read.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

} // namespace

ApiCommonTask::ApiCommonTask()
{
    _autokill = false;
}

ApiCommonTask::~ApiCommonTask()
{
    // Listeners go first, so that nothing raised by dispose() can call into an object that is
    // already being destroyed.
    _loaderSubscriptions.clear();
    if (_loader) _loader->dispose();
}

void ApiCommonTask::_initialize()
{
    _urlRequest = platform::net::Request();
    _urlRequest.method = platform::net::Method::Get;
    // Declared on the request; the loader sets the same for "c-json".
    _urlRequest.contentType = "application/json";

    auto* application = application::core::Application::instance();
    if (application && application->configuration()) {
        _urlRequest.url = application->configuration()->getString(CONFIG_API_URL).value_or(std::string());
    }

    addQuery("app-identifier", application::core::AppDescriptor::getId());
    addQuery("app-version", application::core::AppDescriptor::getVersionNumber());
    if (application && application->device()) {
        const auto& device = *application->device();
        addQuery("device-type", device.type);
        addQuery("device-family", device.family);
        addQuery("resolution-x", std::to_string(device.resolutionX));
        addQuery("resolution-y", std::to_string(device.resolutionY));
        addQuery("dpi", decimalText(device.dpi()));
    }
    addQuery("system-language", app::KolApp::getAlpha3SystemLanguage());
    if (auto* kol = app::KolApp::instance()) {
        if (auto restriction = kol->contentRestriction()) addQuery("restriction", *restriction);
    }

    _loader = std::make_shared<XLoader>();
    _loader->useCache = false;
    _loaderSubscriptions.listen(*_loader, quenlo::events::EventConstants::ERROR,
                                platform::guarded(*this, [this](platform::Event& e) {
                                    // An error event without a text as its data is reported as a
                                    // transport failure.
                                    const auto* code = e.dataAs<std::string>();
                                    _onError(code ? *code : ErrorConstants::NET_COMMUNICATION);
                                }));
    _loaderSubscriptions.listen(*_loader, quenlo::events::QuenloEvents::COMPLETE,
                                platform::guarded(*this, [this](platform::Event& e) {
                                    // A missing value becomes null, which the base
                                    // _validateResponse refuses, so the call ends with
                                    // "net-unexpected-data".
                                    const auto* value = e.dataAs<platform::Value>();
                                    _onComplete(value ? *value : platform::Value());
                                }));
}

void ApiCommonTask::addQuery(const std::string& name, const std::string& value)
{
    _urlRequest.query.emplace_back(name, value);
}

void ApiCommonTask::addQuery(const std::string& name, const std::vector<std::string>& values)
{
    // Pairs keep the order of the calls, and repeated names are kept: {"a", "b"} gives two pairs.
    // An empty list adds no pair, so the name is then absent from the query.
    for (const auto& value : values) _urlRequest.query.emplace_back(name, value);
}

void ApiCommonTask::run()
{
    if (!isRunnable()) return;
    Task::run();
    // A listener of "run" may have stopped or killed the task.
    if (_state != STATE_RUN || !_loader) return;
    _loader->load(_urlRequest, quenlo::file::ContentType::CTYPE_JSON, XLoader::TYPE_URL);
}

void ApiCommonTask::stop()
{
    if (!isStopable()) return;
    // The loader is stopped but kept, because a later run() loads with it again.
    if (_loader) _loader->stop();
    Task::stop();
}

void ApiCommonTask::kill()
{
    if (!isKillable()) return;
    dropLoader();
    _urlRequest = platform::net::Request();
    Task::kill();
}

void ApiCommonTask::dropLoader()
{
    _loaderSubscriptions.clear();
    if (!_loader) return;
    // Emptying the member before dispose() means that any call coming back into this task meets a
    // null _loader, which run() and stop() check for. The local pointer keeps the loader alive
    // until dispose() has returned.
    auto loader = std::move(_loader);
    loader->dispose();
}

void ApiCommonTask::_onError(const std::string& code)
{
    dispatchEventWith(EVENT_ERROR, false, code);
}

void ApiCommonTask::_onComplete(const platform::Value& data)
{
    bool valid = false;
    try {
        valid = _validateResponse(data);
    } catch (const std::exception&) {
        valid = false;
    }
    if (!valid) {
        _onError(ErrorConstants::NET_UNEXPECTED_DATA);
        return;
    }
    // Parsing has its own try block and the dispatch below stands outside it, so an exception from
    // a "complete" listener is not mistaken for bad data and followed by an "error".
    std::any result;
    try {
        result = _parseResponseData(data);
    } catch (const std::exception&) {
        _onError(ErrorConstants::NET_UNEXPECTED_DATA);
        return;
    }
    dispatchEventWith(EVENT_COMPLETE, false, std::move(result));
}

bool ApiCommonTask::_validateResponse(const platform::Value& data)
{
    return !data.is_null();
}

std::any ApiCommonTask::_parseResponseData(const platform::Value& data)
{
    return data;
}

} // namespace task::kol
