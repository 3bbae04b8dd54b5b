#include "crypt/CryptedResponseData.h"

#include "crypt/Blowfish.h"
#include "crypt/CryptedRequestData.h"

#include <exception>

namespace cipher {

// Copying or printing a value recurses once per level, so a reply of
// thousands of levels would exhaust the stack; no reply of the programme
// comes near the limit.
bool CryptedResponseData::nestsTooDeep(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_NESTING) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

namespace {

std::optional<platform::Value> parseReply(std::string_view text)
{
    if (CryptedResponseData::nestsTooDeep(text)) return std::nullopt;
    return platform::parseJson(text);
}

} // namespace

CryptedResponseData::CryptedResponseData(std::string_view text, const std::optional<std::string>& key)
{
    try {
        auto reply = parseReply(text);
        if (!reply || !reply->is_object()) return;
        if (auto rs = reply->find("rs"); rs != reply->end()) publicVars = std::move(*rs);
        auto c = reply->find("c");
        if (c == reply->end()) return;
        if (!c->is_string()) {
            protectedVars = std::move(*c);
            return;
        }
        const std::string replyKey = key && !key->empty() ? *key : CryptedRequestData::configuredKey();
        auto plain = parseReply(Blowfish::decrypt(c->get_ref<const std::string&>(), replyKey));
        if (plain) protectedVars = std::move(*plain);
    } catch (const std::exception&) {
        // Keeps what was read so far.
    }
}

} // namespace cipher
