// Reading content files: a resources file with 500 navigation items, and 50
// template files of 40 blocks each. Each iteration reads one whole file from
// disk into records, so the time per iteration is the time per file.
#include "model/ModelParser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

// GCC 12 reports a false -Wrestrict on chains of string concatenation at -O2.
#pragma GCC diagnostic ignored "-Wrestrict"
#include <string>
#include <vector>

namespace {

// The benchmark names below spell out 500 and 40 as text, so a change to the first or last of
// these counts needs the matching name changed too.
constexpr int NAVIGATION_ITEMS = 500;
constexpr int TEMPLATE_FILES = 50;
constexpr int BLOCKS_PER_TEMPLATE = 40;

// Gives one name an sd and an hd source: image("logo", "logo3-1") refers to
// application/images/sd/logo3-1.png and its hd twin. The arguments go into the XML unescaped, so
// they must not contain markup characters.
std::string image(const std::string& type, const std::string& name)
{
    return "<image type=\"" + type + "\" width=\"640\" height=\"480\"><source definition=\"sd\">application/images/sd/" + name
        + ".png</source><source definition=\"hd\">application/images/hd/" + name + ".png</source></image>";
}

// The target is the number of a template file. Callers keep it between 0 and TEMPLATE_FILES - 1,
// so each link names a file that the catalogue writes.
std::string intent(const std::string& linkage, int target)
{
    return "<intent linkage=\"" + linkage + "\" type=\"template\"><source>application/templates/t" + std::to_string(target)
        + ".xml</source><parameters><param type=\"title\">Seite " + std::to_string(target) + "</param></parameters></intent>";
}

// The index alone picks the kind of block, so all template files have the same mix and their parse
// times can be compared. With 40 blocks the 18 kinds come round twice, and kinds 0 to 3 a third
// time; block 21, for example, is a headline (21 % 18 = 3).
std::string block(int i, int file)
{
    // The dash keeps names apart: file 1, block 11 gives "1-11" and file 11, block 1 gives "11-1",
    // where plain digits would give "111" for both.
    const std::string n = std::to_string(file) + "-" + std::to_string(i);
    const std::string meta = "<meta><dimension pt=\"10\" pb=\"20\" pl=\"48\" pr=\"48\"/>"
                             "<android-tablet definition=\"hd\"><dimension pt=\"20\"/></android-tablet></meta>";
    // The copy text needs its CDATA section: outside one, <b> would become a child element, and
    // &nbsp; is not an entity that XML defines by itself.
    const std::string texts = "<text type=\"headline\">Waschtisch Aquora " + n
        + "</text><text type=\"subline\">Mineralguss, sechs Breiten</text>"
          "<text type=\"copy\"><![CDATA[Die Serie <b>Aquora</b> gibt es von 45 bis 120&nbsp;cm Breite.]]></text>";
    switch (i % 18) {
    case 0:
        return "<block type=\"home\">" + meta + texts + image("background", "home" + n) + "<container type=\"left\">"
            + "<click-area x=\"10\" y=\"10\" width=\"200\" height=\"300\">" + intent("default", file)
            + "</click-area><intents>" + intent("1", file) + intent("2", file) + "</intents></container></block>";
    case 1:
        return "<block type=\"home-variant-2\">" + meta + texts + image("logo", "logo" + n)
            + "<container type=\"left\"><intents>" + intent("1", file) + "</intents>" + image("teaser", "l" + n)
            + "</container></block>";
    case 2: return "<block type=\"head-image\">" + meta + texts + image("background", "head" + n) + "</block>";
    case 3: return "<block type=\"headline\">" + meta + texts + "</block>";
    case 4: return "<block type=\"subline\">" + meta + texts + "</block>";
    case 5: return "<block type=\"copy\">" + meta + texts + "</block>";
    case 6: return "<block type=\"fond-head-subline-copy\">" + meta + texts + "</block>";
    case 7:
    case 8: {
        std::string items;
        for (int k = 0; k < 6; ++k) items += "<item>" + texts + image("teaser", "g" + n + std::to_string(k)) + intent("default", k) + "</item>";
        // The std::string at the front is needed because the literal and the conditional are both
        // character pointers, which cannot be joined with +.
        return std::string("<block type=\"") + (i % 18 == 7 ? "gallery-slider-horizontal" : "gallery-slider-selectable-horizontal")
            + "\">" + meta + "<gallery>" + items + "</gallery></block>";
    }
    case 9:
    case 10:
        return std::string("<block type=\"") + (i % 18 == 9 ? "image-left-copy-right" : "image-right-copy-left") + "\">" + meta
            + texts + image("teaser", "ic" + n) + intent("default", file) + "</block>";
    case 11:
    case 12:
        return std::string("<block type=\"") + (i % 18 == 11 ? "video-left-copy-right" : "video-right-copy-left") + "\">" + meta
            + texts + image("teaser", "vc" + n)
            + "<video referer=\"online\"><source>https://media.velmo.example/v" + n + ".mp4</source></video></block>";
    case 13: return "<block type=\"separator-line\">" + meta + "</block>";
    case 14: return "<block type=\"separator-shadow\">" + meta + "</block>";
    case 15: {
        std::string links;
        for (int k = 0; k < 4; ++k) links += "<video-link><text>Film " + std::to_string(k) + "</text><video><source>application/videos/v" + n + ".mp4</source></video></video-link>";
        return "<block type=\"video-list\">" + meta + texts + image("teaser", "vl" + n) + "<video-list>" + links + "</video-list></block>";
    }
    case 16:
        return "<block type=\"brochure\">" + meta + texts + image("cover", "b" + n)
            + "<brochure-link><text>Katalog öffnen</text><intent linkage=\"default\" type=\"pdf-online\">"
              "<source>https://media.velmo.example/katalog.pdf</source></intent></brochure-link></block>";
    // Only remainder 17 arrives here, as block indexes are never negative.
    default: {
        std::string tiles;
        for (int k = 0; k < 6; ++k) tiles += "<tile><text type=\"headline\">Kachel</text>" + image("tile", "t" + n + std::to_string(k)) + intent("default", k) + "</tile>";
        return "<block type=\"image-tiles\">" + meta + "<tiles>" + tiles + "</tiles></block>";
    }
    }
}

// The path must contain a slash. Without one, lastIndexOf gives -1, left(-1) returns the whole
// path, and a folder would be made where the file belongs. A file that cannot be opened ends the
// process, so no benchmark runs on an incomplete catalogue.
void write(const QString& path, const std::string& text)
{
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(text.data(), static_cast<qint64>(text.size()));
}

// The catalogue, written once for all benchmarks.
struct Catalogue {
    // Owns the folder on disk and deletes it when destroyed, so the Catalogue has to outlive every
    // parse.
    QTemporaryDir dir;
    std::string base;
    std::vector<std::string> templates;

    Catalogue()
    {
        base = dir.path().toStdString() + "/build";
        const QString root = QString::fromStdString(base);
        for (int f = 0; f < TEMPLATE_FILES; ++f) {
            std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<application file=\"template\"><template type=\"content\">"
                              "<meta><settings elasticity=\"off\"/></meta><content type=\"block-container\">";
            for (int b = 0; b < BLOCKS_PER_TEMPLATE; ++b) xml += block(b, f);
            xml += "</content></template><context><button align=\"right\"><text>Merken</text>" + image("normal", "ctx")
                + intent("default", 0) + "</button></context></application>";
            // The same relative path serves twice: joined to the root to write the file, and kept
            // in templates as the argument for parseSource.
            const std::string relative = "application/templates/t" + std::to_string(f) + ".xml";
            write(root + "/" + QString::fromStdString(relative), xml);
            templates.push_back(relative);
        }
        std::string resources = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<application file=\"resources\"><navigation>";
        for (int i = 0; i < NAVIGATION_ITEMS; ++i) {
            // The escaped line break reaches the parser as characters of the text, not as a child
            // element. The link target wraps at the number of templates, so item 137 points to
            // t37.xml.
            resources += "<item type=\"item" + std::to_string(i % 8) + "\"><text>Eintrag&lt;br/&gt;" + std::to_string(i) + "</text>"
                + image("normal", "n" + std::to_string(i)) + image("active", "a" + std::to_string(i))
                + intent("default", i % TEMPLATE_FILES) + "</item>";
        }
        resources += "</navigation><translations>";
        for (int i = 0; i < 200; ++i) resources += "<text type=\"key-" + std::to_string(i) + "\">Übersetzung " + std::to_string(i) + "</text>";
        resources += "</translations></application>";
        write(root + "/application/data/resources.xml", resources);
        // The base is set on the class, not on an object, so it holds for both benchmarks, which
        // pass paths relative to it.
        model::ModelParser::setBase(base);
    }
};

Catalogue& catalogue()
{
    // Built on the first call and kept until the program exits, so the files are written once
    // whichever benchmarks are selected.
    static Catalogue c;
    return c;
}

void BM_ResourcesFile500Items(benchmark::State& state)
{
    // Called for its effect only. It stands before the loop because the timer starts with the
    // loop, which keeps the writing of the files out of the result.
    catalogue();
    for (auto _ : state) {
        auto record = model::ModelParser::parseSource("application/data/resources.xml");
        if (!record) state.SkipWithError("resources file did not parse");
        // Makes the compiler treat the record as used, so it cannot drop the work that produced
        // it.
        benchmark::DoNotOptimize(record);
    }
    // One item is one file parsed, so the items per second are files per second, not navigation
    // entries.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResourcesFile500Items)->Unit(benchmark::kMillisecond);

void BM_TemplateFile40Blocks(benchmark::State& state)
{
    auto& c = catalogue();
    std::size_t next = 0;
    for (auto _ : state) {
        auto record = model::ModelParser::parseSource(c.templates[next]);
        if (!record) state.SkipWithError("template file did not parse");
        benchmark::DoNotOptimize(record);
        // Walks through the files in order and goes from 49 back to 0, so successive iterations
        // read different files.
        next = (next + 1) % c.templates.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TemplateFile40Blocks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
