#include "crypt/CryptedResponseData.h"

#include "crypt/Blowfish.h"
#include "crypt/CryptedRequestData.h"

#include <exception>

namespace cipher {

CryptedResponseData::CryptedResponseData(std::string_view text, const std::optional<std::string>& key)
{
    try {
        auto reply = platform::parseJson(text);
        if (!reply || !reply->is_object()) return;
        if (auto rs = reply->find("rs"); rs != reply->end()) publicVars = *rs;
        auto c = reply->find("c");
        if (c == reply->end()) return;
        if (!c->is_string()) {
            protectedVars = *c;
            return;
        }
        const std::string replyKey = key && !key->empty() ? *key : CryptedRequestData::configuredKey();
        auto plain = platform::parseJson(Blowfish::decrypt(c->get_ref<const std::string&>(), replyKey));
        if (plain) protectedVars = std::move(*plain);
    } catch (const std::exception&) {
        // Keeps what was read so far.
    }
}

} // namespace cipher
