/*
 * Builds a one-page PDF in memory as a string, with text passing through the escaping helper into
 * a content stream, then into numbered objects whose byte offsets feed the closing cross-reference
 * table.
 */
#include "demo-catalogue/DemoDocuments.h"

#include <QString>

#include <cstdio>

namespace democatalogue {

namespace {

// A PDF string literal of UTF-8 text in Latin-1 (WinAnsi for these letters).
std::string literal(const std::string& text)
{
    std::string out = "(";
    // Converting before escaping leaves one byte per character, as the font's encoding expects;
    // "a(b)" becomes "(a\(b\))".
    for (char c : QString::fromStdString(text).toLatin1().toStdString()) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out + ")";
}

} // namespace

std::string writePdf(const std::string& title, const std::vector<std::string>& lines, const std::string& date)
{
    std::string content = "BT /F1 22 Tf 56 770 Td " + literal(title) + " Tj ET\n";
    // Baselines count up from the page's bottom edge, so lines step down: 730, 712, 694. Nothing
    // starts a second page; the 41st line sits at 10.
    int y = 730;
    for (const std::string& line : lines) {
        content += "BT /F1 12 Tf 56 " + std::to_string(y) + " Td " + literal(line) + " Tj ET\n";
        y -= 18;
    }
    // Position fixes the object number (index + 1), and references such as "4 0 R" are written by
    // hand, so reordering means renumbering them.
    const std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Title " + literal(title) + " /Producer (kol-demo-catalogue) /CreationDate (D:" + date + "Z) /ModDate (D:"
            + date + "Z) >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before appending, so it points at the object's "N 0 obj" line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // Six objects give a count of 7, because entry 0 heads the free list.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[32];
        // Readers seek by entry number, so each entry must be exactly 20 bytes, including the
        // space before the newline.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 6 0 R >>\nstartxref\n"
           + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace democatalogue
