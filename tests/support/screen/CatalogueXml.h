#pragma once

// Pieces of catalogue files for the shell's tests and benchmarks: navigation
// items and context-menu buttons whose pictures lie under
// "application/images/<definition>/", in both definitions.

#include <string>

namespace testsupport::catalogue {

// An <image> of that type from "application/images/<definition>/<path>".
inline std::string image(const std::string& type, const std::string& path)
{
    std::string out = "<image type=\"" + type + "\">";
    for (const char* def : {"sd", "hd"})
        out += std::string("<source definition=\"") + def + "\">application/images/" + def + "/" + path + "</source>";
    return out + "</image>";
}

// One <item> of a navigation list with the icons "navigation/<type>-normal.png"
// and "-active.png" and a "default" intent to a template file.
inline std::string navigationItem(const std::string& type, const std::string& file, const std::string& attributes = "",
                                  const std::string& inner = "")
{
    return "<item type=\"" + type + "\" " + attributes + "><text>" + type + "</text>" +
           image("normal", "navigation/" + type + "-normal.png") + image("active", "navigation/" + type + "-active.png") +
           "<intent linkage=\"default\" type=\"template\"><source>application/templates/" + file + "</source></intent>" +
           inner + "</item>";
}

// Two left and two right context-menu buttons with the icons
// "context/<normal>" and "context/<hover>", each opening a web address.
inline std::string contextButtons(const std::string& text, const std::string& normal, const std::string& hover)
{
    std::string out;
    for (const char* align : {"left", "left", "right", "right"}) {
        out += std::string("<button align=\"") + align + "\"><text>" + text + "</text>" +
               image("normal", "context/" + normal) + image("hover", "context/" + hover) +
               "<intent linkage=\"default\" type=\"external\"><source>https://example.com/</source></intent></button>";
    }
    return out;
}

} // namespace testsupport::catalogue
