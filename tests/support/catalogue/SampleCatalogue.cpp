/*
 * Builds a small but complete catalogue in two revisions, which the tests and the demo use as
 * known content. Revision 1 is filled package by package, partly from the fixture folders and
 * partly from pictures and bytes generated here. Revision 2 is then copied from it and edited, so
 * it differs just by the edits that follow the copy. The choice of the current and the preview
 * revision and the final write() come after both are filled. The order of the steps matters most
 * around that copy: what is added to revision 1 later would be absent from revision 2.
 */
#include "support/catalogue/SampleCatalogue.h"

#include "support/catalogue/CatalogueBuilder.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>

#include <cstdlib>
#include <filesystem>

namespace testsupport::catalogue {

namespace stdfs = std::filesystem;
using platform::Value;

namespace {

std::string png(int w, int h, QRgb colour)
{
    // The format has an alpha channel, but the colours passed in this file come from qRgb and are
    // opaque.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Bytes that differ per name, so that no two sample files are alike.
std::string bytesFor(const std::string& name, std::size_t size)
{
    std::string s(size, '\0');
    // The hash shifts the whole pattern, while the factor 131 makes neighbouring bytes differ.
    // Within one build the same name and size give the same bytes; another standard library may
    // hash differently, so tests should not fix these bytes as constants.
    std::size_t seed = std::hash<std::string>()(name);
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed) & 0xFF);
    return s;
}

using Package = CatalogueBuilder::PackageSpec;
using VariantSpec = CatalogueBuilder::VariantSpec;

Value offerTexts(const char* language)
{
    // Any code other than "deu" gets the English texts.
    const bool german = std::string(language) == "deu";
    return {{"headline", german ? "Katalog zusammenstellen" : "Configure the catalogue"},
            {"copy", german ? "Wählen Sie die Pakete." : "Choose the packages."},
            {"removal-hint", german ? "Abgewählte Pakete werden entfernt." : "Packages not chosen are removed."},
            {"total-size", german ? "Gesamtgröße" : "Total size"},
            {"button-download", german ? "Herunterladen" : "Download"},
            {"update-headline", german ? "Katalog-Aktualisierung" : "Catalogue update"},
            {"update-description", german ? "Neue Inhalte sind verfügbar." : "New content is available."}};
}

} // namespace

std::string testDataDirectory()
{
    // An empty variable counts as unset, so the folder named by the build is used then too.
    if (const char* root = std::getenv("KOL_TEST_DATA"); root && *root) return root;
    return KOL_TEST_DATA_DIR;
}

void writeSampleCatalogue(const std::string& root, const std::string& modelData)
{
    const stdfs::path model = stdfs::path(modelData);
    // Both fixture trees have the same "application" folder inside, which is also the top folder
    // of the paths within a package.
    const stdfs::path deu = model / "catalogue-deu" / "application";
    const stdfs::path eng = model / "catalogue-eng" / "application";

    CatalogueBuilder b(root);
    b.addLanguage("deu", "Deutsch");
    b.addLanguage("eng", "English");
    b.addMarket("de", "Deutschland", {"deu", "eng"}, png(24, 16, qRgb(200, 0, 0)));
    b.addMarket("at", "Österreich", {"deu"}, png(24, 16, qRgb(230, 30, 30)));
    // This market alone passes the extra flag; the header describes it as served only in preview.
    b.addMarket("ch", "Schweiz", {"deu"}, png(16, 16, qRgb(255, 0, 0)), true);
    b.setDefaultMarket("de");
    b.setTranslations({{"tpl-market-headline", "Willkommen"}});
    b.setAppUpdate({{"version", "2.0.0"},
                    {"headline", "Neue App-Version"},
                    {"copy", "Die neue Version bringt Verbesserungen."},
                    {"source", "market://details?id=app.kol.tablet"}});

    // Revision 1, Germany in German.
    const std::string r1 = "1";
    b.setOfferTexts(r1, "de", "deu", offerTexts("deu"));
    b.addPackage(r1, "de", "deu",
                 Package{"base-installation", "Basis-Katalog", "anchored", png(32, 32, qRgb(0, 90, 160)), false,
                      {VariantSpec{"standard", "Standard", true, {}}}});
    b.copyTree(r1, "de", "deu", "base-installation", "standard", (deu / "data").string(), "application/data");
    b.copyTree(r1, "de", "deu", "base-installation", "standard", (deu / "templates").string(), "application/templates");
    // The pictures are gone through entry by entry rather than copied as one tree, so that the two
    // product folders can be left out.
    for (const char* definition : {"sd", "hd"}) {
        for (const auto& entry : stdfs::directory_iterator(deu / "images" / definition)) {
            const std::string name = entry.path().filename().string();
            // These two folders are delivered by packages of their own further down. Copied here
            // as well, they would be part of the base and choosing those packages would add
            // nothing.
            if (name == "aquora" || name == "linea") continue;
            const std::string target = std::string("application/images/") + definition + "/" + name;
            if (entry.is_directory()) {
                b.copyTree(r1, "de", "deu", "base-installation", "standard", entry.path().string(), target);
            } else {
                // A single file is copied by hand, and copy_file does not make folders. For
                // "application/images/sd/x.png" the folder "application/images/sd" below the
                // variant's directory has to exist first.
                stdfs::create_directories(stdfs::path(b.variantDirectory(r1, "de", "deu", "base-installation", "standard"))
                                          / stdfs::path(target).parent_path());
                // Without this option an existing target would make the copy fail with an
                // exception.
                stdfs::copy_file(entry.path(),
                                 stdfs::path(b.variantDirectory(r1, "de", "deu", "base-installation", "standard"))
                                     / stdfs::path(target),
                                 stdfs::copy_options::overwrite_existing);
            }
        }
    }
    // Three variants of one product share file paths: "sd" and "hd" have a folder each, and "all"
    // has both. Changing from "sd" to "all" therefore keeps the "sd" files and adds the "hd" ones.
    b.addPackage(r1, "de", "deu",
                 Package{"aquora", "Aquora", "anchored", png(32, 32, qRgb(0, 160, 200)), false,
                      {VariantSpec{"sd", "Standard", true, {}}, VariantSpec{"hd", "Hohe Auflösung", false, {}},
                       VariantSpec{"all", "Alle Bilder", false, {}}}});
    b.copyTree(r1, "de", "deu", "aquora", "sd", (deu / "images" / "sd" / "aquora").string(), "application/images/sd/aquora");
    b.copyTree(r1, "de", "deu", "aquora", "hd", (deu / "images" / "hd" / "aquora").string(), "application/images/hd/aquora");
    // Two copies into the same variant add up, because their targets are different folders.
    b.copyTree(r1, "de", "deu", "aquora", "all", (deu / "images" / "sd" / "aquora").string(), "application/images/sd/aquora");
    b.copyTree(r1, "de", "deu", "aquora", "all", (deu / "images" / "hd" / "aquora").string(), "application/images/hd/aquora");
    b.addPackage(r1, "de", "deu",
                 Package{"linea", "Linea", "anchored", png(32, 32, qRgb(90, 90, 90)), false,
                      {VariantSpec{"standard", "Standard", true, {}}}});
    b.copyTree(r1, "de", "deu", "linea", "standard", (deu / "images" / "sd" / "linea").string(), "application/images/sd/linea");
    b.copyTree(r1, "de", "deu", "linea", "standard", (deu / "images" / "hd" / "linea").string(), "application/images/hd/linea");
    b.addPackage(r1, "de", "deu",
                 Package{"documents", "Dokumente", "anchored", {}, false, {VariantSpec{"standard", "Standard", true, {}}}});
    b.copyTree(r1, "de", "deu", "documents", "standard", (deu / "documents").string(), "application/documents");
    // The name has umlauts and a blank in both folder and file, so a test that fetches it depends
    // on correct percent-encoding of UTF-8.
    b.addFile(r1, "de", "deu", "documents", "standard", "application/documents/Bäder/Übersicht 2024.jpg",
              bytesFor("Übersicht", 3000));
    // The plus sign is part of the file name. Code that treats a path like a form field would turn
    // it into a blank and miss the file.
    b.addFile(r1, "de", "deu", "documents", "standard", "application/documents/Preisliste März + Zubehör.pdf",
              bytesFor("Preisliste", 1800));
    // The bundle gets no files of its own. Its variant names two package and variant pairs
    // instead, and both must match packages added above.
    b.addPackage(r1, "de", "deu",
                 Package{"bundle", "Linea mit Dokumenten", "anchored", png(32, 32, qRgb(120, 60, 0)), true,
                      {VariantSpec{"complete", "Komplett", true, {{"linea", "standard"}, {"documents", "standard"}}}}});

    // Germany in English, Austria in German: the base only.
    b.setOfferTexts(r1, "de", "eng", offerTexts("eng"));
    b.addPackage(r1, "de", "eng",
                 Package{"base-installation", "Base catalogue", "anchored", {}, false, {VariantSpec{"standard", "Standard", true, {}}}});
    // The English fixture goes in whole, pictures and documents included, unlike the German base,
    // which is put together from selected parts.
    b.copyTree(r1, "de", "eng", "base-installation", "standard", eng.string(), "application");
    b.setOfferTexts(r1, "at", "deu", offerTexts("deu"));
    b.addPackage(r1, "at", "deu",
                 Package{"base-installation", "Basis-Katalog", "anchored", {}, false, {VariantSpec{"standard", "Standard", true, {}}}});
    // Austria gets data and templates but no pictures, which keeps this offer small.
    b.copyTree(r1, "at", "deu", "base-installation", "standard", (deu / "data").string(), "application/data");
    b.copyTree(r1, "at", "deu", "base-installation", "standard", (deu / "templates").string(), "application/templates");
    b.setOfferTexts(r1, "ch", "deu", offerTexts("deu"));
    b.addPackage(r1, "ch", "deu",
                 Package{"base-installation", "Basis-Katalog", "anchored", {}, false, {VariantSpec{"standard", "Standard", true, {}}}});
    // This offer holds the data folder alone.
    b.copyTree(r1, "ch", "deu", "base-installation", "standard", (deu / "data").string(), "application/data");

    // Revision 2: changed, added and removed files, a file where a folder was.
    const std::string r2 = "2";
    // Has to follow the last addition to revision 1, since the edits below start from its finished
    // content.
    b.copyRevision(r1, r2);
    const std::string base2 = b.variantDirectory(r2, "de", "deu", "base-installation", "standard");
    {
        // The text is read from the copy in revision 2 and written back with one more comment at
        // its end, so path and root element stay while size and content change.
        const stdfs::path home = stdfs::path(base2) / "application/templates/home.xml";
        std::string text;
        {
            // The inner block closes the file before addFile() writes to the same path.
            QFile f(QString::fromStdString(home.string()));
            f.open(QIODevice::ReadOnly);
            text = f.readAll().toStdString();
        }
        b.addFile(r2, "de", "deu", "base-installation", "standard", "application/templates/home.xml",
                  text + "\n<!-- revision 2 -->\n");
    }
    b.addFile(r2, "de", "deu", "base-installation", "standard", "application/images/sd/new-teaser.png",
              png(40, 20, qRgb(0, 200, 0)));
    b.removeFile(r2, "de", "deu", "base-installation", "standard", "application/templates/order-tracking.xml");
    // The folder has to go before the file of the same name is added, because a path cannot be
    // both. An updater meets the same order: it must clear the old folder before it can store the
    // 700-byte file.
    b.removeFile(r2, "de", "deu", "base-installation", "standard", "application/images/sd/inspiration");
    b.addFile(r2, "de", "deu", "base-installation", "standard", "application/images/sd/inspiration",
              bytesFor("inspiration", 700));
    b.setCurrent(r1);
    b.setPreview(r2);
    b.write();
}

} // namespace testsupport::catalogue
