/*
 * Turns a handful of switches into the text of a loyalty template, puts that text and two
 * background pictures on disk and returns the model parsed from them. A test passes its options to
 * templateModel, which calls loyaltyTemplateXml, writes the result and then has the parser read
 * the same relative path back. The XML is therefore never handed over in memory, and the files
 * must be written before the parse.
 */
#pragma once

// A loyalty template file of the tests' own in the app object's build
// folder (translations, a background picture, intents and button icons), over
// the screen root and the local loyalty service.

#include "model/ModelParser.h"
#include "model/template/ModelTemplateTolvo.h"
#include "screen/LoyaltyScreenFixture.h"

#include <memory>
#include <string>

namespace tolvoscreen {

using namespace loyaltyscreen;

// The defaults give a full template without the extra button labels, so a test names just the part
// it changes, as in {.shopIntent = false}. Designated initializers must follow the order of
// declaration, so moving a field can break callers that set several.
struct TemplateFileOptions {
    bool background = true;
    // Removes the intent alone. The translation of context-reward-shop stays in the file, so a
    // label can exist while its target is missing.
    bool shopIntent = true;
    bool agb = true;
    bool information = true;
    // Governs the language parameter as well as the country.
    bool country = true;
    // Translations of the five context buttons' keys besides those three.
    bool buttonLabels = false;
};

inline std::string loyaltyTemplateXml(const TemplateFileOptions& o)
{
    // The pieces are joined as plain text and nothing is escaped, so whatever is added here must
    // already be well-formed XML in UTF-8.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><application file=\"template\">"
                      "<template type=\"velmo-tolvo\"><meta><context force-menu=\"true\"/></meta><parameters>";
    if (o.country) xml += "<param type=\"country\">DE</param><param type=\"language\">de</param>";
    xml += "</parameters><images>";
    if (o.background)
        xml += "<image type=\"background-login\"><source definition=\"sd\">application/images/sd/tolvo/bg.png</source>"
               "<source definition=\"hd\">application/images/hd/tolvo/bg.png</source></image>";
    xml += "</images><intents>"
           "<intent linkage=\"link-register\" type=\"external\"><source>https://tolvo.example/register</source></intent>"
           "<intent linkage=\"link-lostpassword\" type=\"external\"><source>https://tolvo.example/lost</source></intent>";
    if (o.shopIntent)
        xml += "<intent linkage=\"context-reward-shop\" type=\"external\"><source>https://tolvo.example/shop</source>"
               "</intent>";
    if (o.agb)
        xml += "<intent linkage=\"context-agb\" type=\"external\"><source>https://tolvo.example/agb</source></intent>";
    if (o.information)
        xml += "<intent linkage=\"context-information\" type=\"external\"><source>https://tolvo.example/info</source>"
               "</intent>";
    xml += "</intents><translations>"
           "<text type=\"login-subline\">Sammeln Sie Punkte</text>"
           "<text type=\"login-description\">Melden Sie sich mit Ihrem Konto an.</text>"
           "<text type=\"login-preset-user\">Benutzername</text>"
           "<text type=\"login-preset-password\">Passwort</text>"
           "<text type=\"login-button\">Anmelden</text>"
           "<text type=\"link-register\">Registrieren</text>"
           "<text type=\"link-lostpassword\">Passwort vergessen</text>"
           "<text type=\"home-label-code\">Code</text>"
           "<text type=\"home-preset-code\">Code eingeben</text>"
           "<text type=\"home-button-add\">Buchen</text>"
           "<text type=\"home-history-label-booked\">Gebucht</text>"
           "<text type=\"home-history-label-code\">Code</text>"
           "<text type=\"home-history-label-description\">Beschreibung</text>"
           "<text type=\"home-history-label-tolvos\">Tolvos</text>"
           "<text type=\"home-history-notice-empty\">Noch keine Buchungen</text>"
           "<text type=\"context-reward-shop\">Prämien</text>"
           "<text type=\"context-agb\">AGB</text>"
           "<text type=\"context-information\">Teilnahme</text>"
           "<text type=\"screen-received-headline\">Gutschrift erhalten</text>"
           "<text type=\"copy-tolvos\">Tolvos</text>";
    if (o.buttonLabels)
        xml += "<text type=\"context-tolvo-logout\">Abmelden</text>"
               "<text type=\"context-tolvo-device-info\">Gerät</text>"
               "<text type=\"popup-device-info-headline\">Geräteinformation</text>";
    xml += "</translations></template></application>";
    return xml;
}

class TolvoTemplateFixture : public LoyaltyScreenFixture {
protected:
    // Writes the file (and its background pictures) and parses it.
    std::shared_ptr<model::tmpl::ModelTemplateTolvo> templateModel(const TemplateFileOptions& o = {},
                                                                   const std::string& name = "loyalty.xml")
    {
        // Both pictures are written whatever o.background says, since that switch drops just the
        // reference in the XML. The sd and hd files have the same 512 by 128 size.
        for (const char* def : {"sd", "hd"})
            shelltest::writePicture(buildPath(std::string("application/images/") + def + "/tolvo/bg.png"), 512, 128,
                                    0xFFB0C4DE);
        // Writing under a name used before replaces that template, so two different templates in
        // one test need two names.
        shelltest::writeText(buildPath("application/templates/" + name), loyaltyTemplateXml(o));
        // The result is null if the parser yields a model of another type, so a caller that
        // changes the template type in the XML loses its model here.
        return std::dynamic_pointer_cast<model::tmpl::ModelTemplateTolvo>(
            model::ModelParser::parseSource("application/templates/" + name));
    }
};

} // namespace tolvoscreen
