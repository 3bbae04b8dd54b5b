#include "task/tolvo/BookingTask.h"

#include "app/tolvo/Tolvo.h"

#include <QUrl>

#include <utility>

namespace task::tolvo {

namespace {

// Whether a reply's URL has one of the schemes and a host.
bool hasScheme(const platform::Value& v, std::initializer_list<const char*> schemes)
{
    if (!InterfaceTask::isNonEmptyText(v)) return false;
    const QUrl url(QString::fromStdString(v.get<std::string>()), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    for (const char* scheme : schemes) {
        if (url.scheme() == QLatin1String(scheme)) return true;
    }
    return false;
}

platform::Value promotionOf(const platform::Value& promotion)
{
    platform::Value out = {{"headline", promotion["headline"]}};
    if (promotion.contains("subline")) out["subline"] = promotion["subline"];
    const auto& images = platform::member(promotion, "images");
    if (!promotion.contains("images")) return out;
    platform::Value table = platform::Value::object();
    if (images.is_object()) {
        for (const auto& [type, definitions] : images.items()) {
            platform::Value source = platform::Value::object();
            if (definitions.is_object()) {
                for (const auto& [definition, entry] : definitions.items()) {
                    const auto& url = platform::member(entry, "url");
                    if (hasScheme(url, {"http", "https"})) source[definition] = url;
                }
            }
            table[type] = platform::Value{{"type", type}, {"source", std::move(source)}};
        }
    }
    out["images"] = std::move(table);
    return out;
}

} // namespace

BookingTask::BookingTask(std::string code) : _code(std::move(code))
{
    _account = true;
    _loadingText = _tolvo->resources()->getTranslation("interface-loading-booking").value_or(std::string());
}

std::string BookingTask::getSuccessButtonText() const
{
    const auto& resources = _tolvo->resources();
    return resources ? resources->getTranslation("button-label-proceed").value_or(std::string()) : std::string();
}

bool BookingTask::isAvailable() const
{
    return _tolvo->user() != nullptr;
}

cipher::CryptedRequestData BookingTask::_createRequestData()
{
    return _envelope("/account/booking/", platform::Value{{"direction", "deposit"}, {"code", _code}});
}

bool BookingTask::_parseResponse(const platform::Value& response)
{
    if (!response.is_object() || !response.contains("account-balance") || !response.contains("code-value")) {
        return false;
    }
    platform::Value booking = {
        {"codeValue", app::tolvo::Tolvo::toPoints(response["code-value"])},
        {"tolvoBalance", app::tolvo::Tolvo::toPoints(response["account-balance"])},
    };
    // Only a secure web page reaches the browser or the web view.
    if (const auto& url = platform::member(response, "webstage-url"); hasScheme(url, {"https"})) booking["url"] = url;
    if (const auto& title = platform::member(response, "webstage-title"); isNonEmptyText(title)) booking["title"] = title;
    const auto& promotion = platform::member(response, "promotion");
    if (promotion.is_object() && promotion.contains("headline")) booking["promotion"] = promotionOf(promotion);
    _data["booking"] = std::move(booking);
    return true;
}

model::base::KeyedTable<std::shared_ptr<model::base::ModelImage>> BookingTask::promotionImages(
    const platform::Value& booking)
{
    model::base::KeyedTable<std::shared_ptr<model::base::ModelImage>> table;
    const auto& images = platform::member(platform::member(booking, "promotion"), "images");
    if (!images.is_object()) return table;
    for (const auto& [type, entry] : images.items()) {
        auto image = std::make_shared<model::base::ModelImage>();
        image->type = type;
        const auto& source = platform::member(entry, "source");
        if (source.is_object()) {
            for (const auto& [definition, url] : source.items()) {
                if (url.is_string()) image->source[definition] = url.get<std::string>();
            }
        }
        table.set(type, std::move(image));
    }
    return table;
}

} // namespace task::tolvo
