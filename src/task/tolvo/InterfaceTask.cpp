#include "task/tolvo/InterfaceTask.h"

#include "app/KolApp.h"
#include "app/tolvo/Tolvo.h"
#include "application/core/Application.h"
#include "application/core/Configuration.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

#include <QUrl>

#include <exception>
#include <stdexcept>

namespace task::tolvo {

namespace {

constexpr const char* TEXT_UNAVAILABLE = "interface-error-unavailable";
constexpr const char* TEXT_TIMEOUT = "interface-error-timeout";
constexpr const char* TEXT_COMMUNICATION = "interface-error-communication";
constexpr const char* TEXT_CODE_PREFIX = "interface-error-code-";
constexpr const char* TEXT_CODE_FALLBACK = "interface-error-code-fallback";
constexpr const char* TEXT_UNKNOWN = "interface-error-unknown";

std::shared_ptr<app::tolvo::Tolvo> requireTolvo()
{
    auto* kol = app::KolApp::instance();
    if (!kol || !kol->tolvo()) throw std::logic_error("The loyalty state does not exist");
    return kol->tolvo();
}

// The endpoint when it is an https URL with a host; else none.
std::optional<std::string> secureEndpoint()
{
    auto* application = application::core::Application::instance();
    if (!application || !application->configuration()) return std::nullopt;
    const auto text = application->configuration()->getString(InterfaceTask::CONFIG_API_URL);
    if (!text) return std::nullopt;
    const QUrl url(QString::fromStdString(*text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return std::nullopt;
    return text;
}

platform::Value envelopeValue(const cipher::CryptedResponseData& reply)
{
    return platform::Value{{"publicVars", reply.publicVars}, {"protectedVars", reply.protectedVars}};
}

} // namespace

InterfaceTask::InterfaceTask() : _tolvo(requireTolvo())
{
    _loadingText = _tolvo->resources()->getTranslation("interface-loading-general").value_or(std::string());
    _errorButtonText = _tolvo->resources()->getTranslation("button-label-ok");
    _errorIcon = ERROR_ICON;
}

InterfaceTask::~InterfaceTask()
{
    dropRequest();
}

cipher::CryptedRequestData InterfaceTask::_createRequestData()
{
    throw std::logic_error("Should be overriden");
}

cipher::CryptedResponseData InterfaceTask::_createResponseData(const std::string& body)
{
    return cipher::CryptedResponseData(body, _replyKey);
}

bool InterfaceTask::_parseResponse(const platform::Value&)
{
    throw std::logic_error("Should be overriden");
}

cipher::CryptedRequestData InterfaceTask::_envelope(const std::string& method, const platform::Value& parameters) const
{
    cipher::CryptedRequestData envelope;
    envelope.publicVars["country"] = _tolvo->country();
    envelope.publicVars["language"] = _tolvo->language();
    if (_account) {
        const auto& token = _tolvo->token();
        if (token && token->valid() && token->personalKey && token->deviceNumber) {
            envelope.publicVars["device-key"] = *token->deviceNumber;
            envelope.key = *token->personalKey;
        } else {
            envelope.key.clear();
        }
    }
    envelope.protectedVars["method"] = method;
    if (!parameters.is_null()) envelope.protectedVars["parameters"] = parameters;
    return envelope;
}

bool InterfaceTask::isNonEmptyText(const platform::Value& value)
{
    return value.is_string() && !value.get_ref<const std::string&>().empty();
}

std::optional<std::string> InterfaceTask::_text(const std::string& key) const
{
    const auto& resources = _tolvo->resources();
    if (!resources) return std::nullopt;
    return resources->getTranslation(key, true);
}

bool InterfaceTask::isCommunicationError() const
{
    return _type == TYPE_ERROR_INTERFACE || _type == TYPE_ERROR_TIMEOUT;
}

bool InterfaceTask::replyEndsLogin() const
{
    if (!_response) return false;
    return app::tolvo::Tolvo::analyzeErrorCode(platform::member(_response->protectedVars, "code")).has_value();
}

void InterfaceTask::_resetForRetry()
{
    _response.reset();
}

void InterfaceTask::run()
{
    if (!isRunnable()) return;
    // Built first: a subclass that builds none refuses before anything changed.
    cipher::CryptedRequestData envelope = _createRequestData();
    dropRequest();
    LoaderTask::run();
    // A listener of "run" may have stopped or killed the task.
    if (_state != STATE_RUN) return;

    const auto endpoint = secureEndpoint();
    if (!endpoint || envelope.key.empty() || !platform::net::HttpClient::hasCurrent()) {
        fail(TYPE_ERROR_INTERFACE, _text(TEXT_COMMUNICATION));
        return;
    }
    std::string body;
    try {
        body = envelope.toString();
    } catch (const std::exception&) {
        fail(TYPE_ERROR_INTERFACE, _text(TEXT_COMMUNICATION));
        return;
    }
    _replyKey = _account ? std::optional<std::string>(envelope.key) : std::nullopt;

    _request = platform::net::HttpClient::current().send(
        platform::net::Request::post(*endpoint, std::move(body), "application/json"));
    using platform::net::HttpRequest;
    _requestSubscriptions.listen(*_request, HttpRequest::EVENT_STATUS,
                                 platform::guarded(*this, [this](platform::Event& e) {
                                     if (const auto* head = e.dataAs<platform::net::ResponseHead>()) onStatus(*head);
                                 }));
    _requestSubscriptions.listen(*_request, HttpRequest::EVENT_COMPLETE,
                                 platform::guarded(*this, [this](platform::Event& e) {
                                     if (const auto* response = e.dataAs<platform::net::Response>()) {
                                         onComplete(*response);
                                     }
                                 }));
    _requestSubscriptions.listen(*_request, HttpRequest::EVENT_ERROR,
                                 platform::guarded(*this, [this](platform::Event&) {
                                     dropRequest();
                                     fail(TYPE_ERROR_TIMEOUT, _text(TEXT_TIMEOUT));
                                 }));
}

void InterfaceTask::stop()
{
    if (!isStopable()) return;
    dropRequest();
    LoaderTask::stop();
}

void InterfaceTask::kill()
{
    if (!isKillable()) return;
    dropRequest();
    LoaderTask::kill();
}

void InterfaceTask::dropRequest()
{
    _requestSubscriptions.clear();
    if (auto request = std::move(_request)) request->dispose();
}

void InterfaceTask::onStatus(const platform::net::ResponseHead& head)
{
    if (head.status == 200) return;
    // The body of a refusal is not read.
    dropRequest();
    fail(TYPE_ERROR_INTERFACE, _text(TEXT_UNAVAILABLE));
}

void InterfaceTask::onComplete(const platform::net::Response& response)
{
    dropRequest();
    if (response.status() != 200) {
        fail(TYPE_ERROR_INTERFACE, _text(TEXT_UNAVAILABLE));
        return;
    }
    std::shared_ptr<const cipher::CryptedResponseData> reply;
    try {
        reply = std::make_shared<const cipher::CryptedResponseData>(_createResponseData(response.text()));
        _data["response"] = envelopeValue(*reply);
    } catch (const std::exception&) {
        fail(TYPE_ERROR_INTERFACE, _text(TEXT_COMMUNICATION));
        return;
    }
    _response = reply;
    judge(*reply);
}

void InterfaceTask::judge(const cipher::CryptedResponseData& reply)
{
    const platform::Value& reserved = reply.protectedVars;
    const bool hasCode = reserved.is_object() && reserved.contains("code");
    const platform::Value& code = platform::member(reserved, "code");
    const bool success = code.is_string() && code.get_ref<const std::string&>() == app::tolvo::Tolvo::RESPONSE_OK;

    if (success && reserved.contains("response")) {
        bool usable = false;
        try {
            usable = _parseResponse(reserved["response"]);
        } catch (const std::exception&) {
            usable = false;
        }
        if (usable) {
            dispatchEventWith(EVENT_COMPLETE);
            return;
        }
    }
    if (!hasCode) {
        fail(TYPE_ERROR_INTERFACE, _text(TEXT_COMMUNICATION));
        return;
    }
    if (const auto& message = platform::member(reserved, "message"); message.is_string()) {
        fail(TYPE_ERROR_REQUEST, message.get<std::string>());
        return;
    }
    if (!success) {
        const std::string text = app::tolvo::Tolvo::codeText(code).value_or(code.dump());
        auto chosen = _text(TEXT_CODE_PREFIX + text);
        if (!chosen) chosen = _text(TEXT_CODE_FALLBACK);
        fail(TYPE_ERROR_REQUEST, chosen);
        return;
    }
    fail(TYPE_ERROR_INTERFACE, _text(TEXT_COMMUNICATION));
}

void InterfaceTask::fail(const char* type, const std::optional<std::string>& text)
{
    _type = type;
    if (text && !text->empty()) {
        _errorText = text;
    } else {
        const auto& resources = _tolvo->resources();
        _errorText = resources ? resources->getTranslation(TEXT_UNKNOWN) : std::optional<std::string>(TEXT_UNKNOWN);
    }
    dispatchEventWith(EVENT_ERROR);
}

} // namespace task::tolvo
