#pragma once

#include "app/tolvo/TolvoResources.h"
#include "app/tolvo/TolvoToken.h"
#include "app/tolvo/TolvoUser.h"
#include "platform/core/Disposable.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace app::tolvo {

// The loyalty programme's state, held by the app object (KolApp::tolvo):
// the programme's country and language (sent with every request), the device
// token, the logged-in user and the loyalty texts. Made by the first loyalty
// template of a run; lives until the app object is disposed.
class Tolvo final : public platform::Disposable {
public:
    static constexpr const char* RESPONSE_OK = "000000";
    static constexpr const char* CODE_ANALYZE_LOGOUT = "logout";
    static constexpr const char* CODE_ANALYZE_RESET = "reset";

    // Reads the token file at once (the given one or the default) and builds
    // the texts in the app's language.
    Tolvo(std::string country, std::string language, std::optional<std::string> tokenFile = std::nullopt);

    // What a failed reply's code means for the login: a code whose last
    // character is "Y" gives "logout", "X" gives "reset" (upper case only);
    // anything else, an empty code and null give none. A JSON number is read
    // as its decimal text.
    static std::optional<std::string> analyzeErrorCode(const platform::Value& code);
    // A result code as text: a text as it is, a JSON number as its decimal
    // text; none for anything else.
    static std::optional<std::string> codeText(const platform::Value& code);

    // A number of points or a code value from a reply: a JSON number or a
    // numeric text, read as a signed 64-bit integer with the fraction cut
    // towards zero; a value out of that range or no number gives 0.
    static std::int64_t toPoints(const platform::Value& value);

    const std::string& country() const { return _country; }
    const std::string& language() const { return _language; }

    // None after dispose().
    const std::shared_ptr<TolvoToken>& token() const { return _token; }
    const std::shared_ptr<TolvoResources>& resources() const { return _resources; }

    // The logged-in user, or none.
    const std::shared_ptr<TolvoUser>& user() const { return _user; }
    // Replaces the user; one that is dropped is disposed first.
    void setUser(std::shared_ptr<TolvoUser> user);

    // Disposes and drops the user and the texts and drops the token object;
    // the token file stays on disk.
    void dispose() override;

private:
    std::string _country;
    std::string _language;
    std::shared_ptr<TolvoToken> _token;
    std::shared_ptr<TolvoResources> _resources;
    std::shared_ptr<TolvoUser> _user;
};

} // namespace app::tolvo
