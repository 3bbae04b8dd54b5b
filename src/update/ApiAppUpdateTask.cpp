/*
 * Asks for an app update and turns the reply into an offer that a popup can show. Validation comes
 * first and settles that the needed members exist with the right types; the parsing after it reads
 * them without checking again. Both halves are static functions that work on a reply alone, and
 * the label before the version is passed in from outside.
 */
#include "update/ApiAppUpdateTask.h"

#include "app/KolApp.h"
#include "task/kol/ApiResults.h"

namespace update {

using platform::member;
using platform::Value;

namespace {

// Expects the key to exist and to hold text, as isAppUpdateReply() has checked for the four keys
// read here. The reference points into `update` and lives no longer than it.
const std::string& text(const Value& update, const char* key)
{
    return update.at(key).get_ref<const std::string&>();
}

} // namespace

void ApiAppUpdateTask::_initialize()
{
    ApiCommonTask::_initialize();
    addQuery("method", "app-update");
}

bool ApiAppUpdateTask::isAppUpdateReply(const Value& reply)
{
    const Value& notification = member(reply, "update-notification");
    // The type is tested before the value is read, so a number 1 or a text "true" is no offer.
    if (!notification.is_boolean() || !notification.get<bool>()) return false;
    const Value& update = member(reply, "update");
    for (const char* key : {"version", "headline", "copy", "source"}) {
        if (!member(update, key).is_string()) return false;
    }
    return true;
}

UpdateContainer ApiAppUpdateTask::readAppUpdate(const Value& reply, const std::string& versionLabel)
{
    // Call this with a reply that isAppUpdateReply() accepts. With the label "Version" and the
    // version "2.1" the context becomes "Version 2.1".
    const Value& update = reply.at("update");
    UpdateContainer container;
    container.context = versionLabel + " " + text(update, "version");
    container.releaseNotes[UpdateContainer::NOTE_HEADLINE] = text(update, "headline");
    container.releaseNotes[UpdateContainer::NOTE_DESCRIPTION] = text(update, "copy");
    auto intent = std::make_shared<model::base::ModelIntent>();
    intent->linkage = UpdateContainer::LINKAGE_DEFAULT;
    intent->type = "external";
    intent->source = text(update, "source");
    // valid() looks under this same key, so the intent has to be stored before the check below.
    container.intents[UpdateContainer::LINKAGE_DEFAULT] = std::move(intent);
    if (!container.valid()) throw task::kol::ReplyError("Invalid UpdateContainer");
    return container;
}

bool ApiAppUpdateTask::_validateResponse(const Value& data)
{
    return ApiCommonTask::_validateResponse(data) && isAppUpdateReply(data);
}

std::any ApiAppUpdateTask::_parseResponseData(const Value& data)
{
    std::string label = "update-app-copy-version";
    // Without an app object or a translation the text key itself stays as the label.
    if (auto* kol = app::KolApp::instance()) label = kol->getGlobalText(label).value_or(label);
    return readAppUpdate(data, label);
}

} // namespace update
