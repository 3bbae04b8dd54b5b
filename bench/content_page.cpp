// A content page of 40 blocks of the text, head-image, home and media kinds
// with their pictures from local files, over the theme the build drew next to
// this program, at 1024 x 768 with the raster engine, on the app's real
// scheduler. Timed by itself, medians over the runs:
//   intent: the template file parsed and its page made (the factory's share);
//   build: the page's first stage add, every block built and its labels measured;
//   ready: from the intent to the page's "ready" (the barrier's 250 ms beat and
//     the picture decoding on the worker pool included);
//   layout: every container stacked again and the page measured;
//   first frame: the first drawing, where the flattened blocks are cached;
//   scroll frames: the page moved 37 pixels a frame and drawn (median, worst).
#include "model/ModelParser.h"
#include "platform/core/QtScheduler.h"
#include "platform/display/Renderer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/runtime/DesktopRuntime.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/template/TemplateFactory.h"
#include "screen/template/content/TemplateBlockContainer.h"
#include "screen/template/content/TemplateBlockLayout.h"
#include "screen/template/content/TemplateContent.h"
#include "screen/theme/ThemeFonts.h"
#include "screen/theme/VelmoTheme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using screen::tmpl::content::TemplateContent;

// Reads nanoseconds and divides them, because whole milliseconds would be too coarse for steps
// this short.
double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Takes a copy, so sorting leaves the caller's run order alone. An even count gives the upper of
// the two middle values: of four, the third smallest. An empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The name has to be one that writePictures saves, a prefix and a round number such as
// "head-0.png", and the path has to match the folder main passes to it.
std::string image(const std::string& name)
{
    return "<image type=\"background\"><source definition=\"sd\">application/images/sd/" + name + "</source></image>";
}

// Ten kinds, four times over, each picture a file of its own.
std::string pageXml()
{
    std::string blocks;
    for (int round = 0; round < 4; ++round) {
        // The round number goes into the picture names, so the rounds here and the loop over n in
        // writePictures have to cover the same numbers, 0 to 3.
        const std::string n = std::to_string(round);
        blocks += "<block type=\"head-image\"><text type=\"headline\">Kollektion " + n
                  + "</text><text type=\"subline\">Klare Linien</text>" + image("head-" + n + ".png") + "</block>";
        blocks += "<block type=\"headline\"><text type=\"headline\">Waschtische " + n + "</text></block>";
        blocks += "<block type=\"subline\"><text type=\"subline\">Pflegeleicht und robust</text></block>";
        // The CDATA section hands the markup to the page as plain text. Outside it, &nbsp; would
        // be an error, since XML does not define that entity.
        blocks += "<block type=\"copy\"><text type=\"copy\"><![CDATA[Die Serie <b>Aquora</b> gibt es von 45 bis "
                  "120&nbsp;cm.<br/>Alle Modelle mit der Glasur <i>VelmoClean</i>.]]></text></block>";
        blocks += "<block type=\"fond-head-subline-copy\"><text type=\"headline\">Ablagen</text><text "
                  "type=\"subline\">Passend</text><text type=\"copy\">Glasablagen lassen sich umsetzen.</text></block>";
        blocks += "<block type=\"image-left-copy-right\"><text type=\"headline\">Duschrinne</text><text "
                  "type=\"copy\">Bodengleich duschen.</text>"
                  + image("image-" + n + ".png") + "</block>";
        // Written out by hand because image() makes only the "background" type and this block
        // carries a "teaser" picture.
        blocks += "<block type=\"video-right-copy-left\"><text type=\"headline\">Im Film</text><text "
                  "type=\"copy\">Die Montage.</text><image type=\"teaser\"><source definition=\"sd\">"
                  "application/images/sd/teaser-"
                  + n
                  + ".png</source></image><video referer=\"online\"><source>https://example.invalid/v.mp4"
                    "</source></video></block>";
        blocks +=
            "<block type=\"video-list\"><text type=\"headline\">Montagevideos</text>" + image("list-" + n + ".png")
            + "<video-list><video-link><text type=\"title\">Eins</text><video referer=\"online\"><source>https://example.invalid/1.mp4"
              "</source></video></video-link><video-link><text type=\"title\">Zwei</text><video><source>videos/2.mp4</source></video></video-link>"
              "<video-link><text type=\"title\">Drei</text><video><source>videos/3.mp4</source></video></video-link></video-list></block>";
        blocks +=
            "<block type=\"brochure\"><text type=\"headline\">Katalog</text><text type=\"copy\">Alle Serien."
            "</text>"
            + image("cover-" + n + ".png")
            + "<brochure-link><text>Öffnen</text><intent "
              "type=\"pdf-online\"><source>https://example.invalid/k.pdf</source></intent></brochure-link></block>";
        // Even rounds get the shadow and odd rounds the line, so each appears twice on the page.
        blocks += std::string("<block type=\"") + (round % 2 ? "separator-line" : "separator-shadow") + "\"/>";
    }
    // The cut is made by bytes, and it falls between two blocks only because rounds 0 and 1
    // together are as long as rounds 2 and 3: the separators alternate and every number has one
    // digit. Each container so gets 20 blocks. A text whose length differs between the halves
    // would cut a block in two and break the XML.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><application file=\"template\"><template type=\"content\">"
           "<content type=\"block-container\">"
           + blocks.substr(0, blocks.size() / 2) + "</content><content type=\"block-container\">"
           + blocks.substr(blocks.size() / 2) + "</content></template></application>";
}

// Makes 20 files, five sizes for each of the four rounds, so that no two blocks of the page share
// a picture.
void writePictures(const QString& dir)
{
    QDir().mkpath(dir);
    struct P {
        const char* prefix;
        int w, h;
    };
    for (int n = 0; n < 4; ++n)
        for (const P& p : {P{"head-", 2048, 1536}, P{"image-", 800, 600}, P{"teaser-", 800, 450}, P{"list-", 440, 300},
                           P{"cover-", 180, 250}}) {
            QImage picture(p.w, p.h, QImage::Format_RGB32);
            // The remainder keeps the hue within the 0 to 359 that fromHsv accepts: the head
            // picture of round 3 has 3 * 40 + 2048 = 2168, which gives 8.
            picture.fill(QColor::fromHsv((n * 40 + p.w) % 360, 120, 200));
            QPainter painter(&picture);
            painter.fillRect(p.w / 4, p.h / 4, p.w / 2, p.h / 2, Qt::white);
            painter.end();
            picture.save(dir + "/" + p.prefix + QString::number(n) + ".png");
        }
}

// Runs this thread's event loop until done() holds, which the timers and finished background work
// need to get through. The condition is tested first, so one that already holds returns true
// without handling any event; false means that the limit passed.
template <class F>
bool waitFor(F done, int limitMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        // The short slice brings control back to the condition often, so a measured wait ends soon
        // after the condition comes true.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin when it is constructed.
    // A value from the environment is kept; an unset or empty one becomes "offscreen", so no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Without an argument there are 9 runs, an odd number, so the median is the true middle value.
    // Zero, a negative number or text that is no number gives 1 run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    platform::QtScheduler scheduler;
    platform::DesktopRuntime runtime(platform::DesktopRuntime::Options{});
    screen::theme::registerThemeFonts();

    platform::display::Stage stage(1024, 768);
    auto root = std::make_shared<platform::display::Sprite>();
    stage.setRoot(root);
    auto theme = screen::theme::VelmoTheme::create(stage);
    // An initialized theme is not enough: one known texture is looked up as well, so that a build
    // without the theme pictures stops here instead of timing a page without its skins.
    if (!waitFor([&] { return theme->isInitialized(); }) || !theme->getTexture("button-blue")) {
        std::fprintf(stderr, "no theme pictures next to the program (build kol-theme-assets-generated)\n");
        return 1;
    }

    // The folder and all files in it are deleted when main returns, on the early error returns
    // too.
    QTemporaryDir catalogue;
    writePictures(catalogue.filePath("application/images/sd"));
    const std::string file = catalogue.filePath("application/templates/bench.xml").toStdString();
    QDir().mkpath(catalogue.filePath("application/templates"));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the first run reads it.
    std::ofstream(file, std::ios::binary) << pageXml();
    // The page names its pictures relative to the catalogue, as in
    // application/images/sd/head-0.png, so the base has to be the folder above "application".
    model::ModelParser::setBase(catalogue.path().toStdString());
    const std::string url = "file://" + file;

    std::vector<double> intent, build, ready, layout, first, scroll, worst;
    std::size_t blocks = 0;
    // One target serves all the runs, so allocating it is not part of any frame time.
    QImage target(1024, 768, QImage::Format_ARGB32_Premultiplied);
    for (int run = 0; run < runs; ++run) {
        // Two clocks run side by side: this one is never restarted and gives the time to ready,
        // while t starts again for each step.
        QElapsedTimer total;
        total.start();
        QElapsedTimer t;
        t.start();
        // The cast gives null both when no template was made and when it is of another kind, so
        // the one test below covers both.
        auto page = std::dynamic_pointer_cast<TemplateContent>(screen::tmpl::TemplateFactory::getByUrl(url));
        if (!page) {
            std::fprintf(stderr, "the page did not build\n");
            return 1;
        }
        page->setScreenSize(1024, 698);
        intent.push_back(ms(t));
        t.restart();
        root->addChild(page);
        build.push_back(ms(t));
        if (!waitFor([&] { return page->isReady(); })) {
            std::fprintf(stderr, "no ready\n");
            return 1;
        }
        ready.push_back(ms(total));

        // Counted afresh in every run, so the number printed at the end is that of one page and
        // not the sum of all runs.
        blocks = 0;
        t.restart();
        for (const auto& c : page->contents()) {
            // The blocks were already stacked when the page was built; this times a repeat on a
            // finished page. The content is measured only after all containers are done, since its
            // size depends on theirs.
            c->getBlockLayout()->layout(*c);
            blocks += c->blocks().size();
        }
        page->scrollContainer()->remeasureContent();
        layout.push_back(ms(t));

        t.restart();
        {
            // The inner scope destroys the painter before the clock is read, so that finishing the
            // drawing counts as part of the frame.
            QPainter painter(&target);
            platform::display::paintStage(stage, painter);
        }
        first.push_back(ms(t));

        std::vector<double> frames;
        auto* scroller = page->scrollContainer();
        // Steps through 0, 37, 74 and so on while below the maximum: a maximum of 1000 gives 28
        // frames, the last at 999.
        for (double position = 0; position < scroller->maxVerticalScrollPosition(); position += 37) {
            scroller->setVerticalScrollPosition(position);
            // Restarted after the move, so a scroll frame covers the drawing alone and not the
            // cost of setting the position.
            t.restart();
            QPainter painter(&target);
            platform::display::paintStage(stage, painter);
            painter.end();
            frames.push_back(ms(t));
        }
        scroll.push_back(median(frames));
        worst.push_back(*std::max_element(frames.begin(), frames.end()));
        // The stage has to be free of this page before the next run, or both would be drawn. The
        // events still queued are handled here, outside the timed steps.
        page->removeFromParent(true);
        QCoreApplication::processEvents();
    }
    std::printf("content page of %zu blocks, 1024 x 768, raster, %d runs (medians)\n", blocks, runs);
    std::printf("  intent (parse and make)  %8.2f ms\n", median(intent));
    std::printf("  build (first stage add)  %8.2f ms\n", median(build));
    std::printf("  layout and measurement   %8.2f ms\n", median(layout));
    std::printf("  first frame (flattening) %8.2f ms\n", median(first));
    std::printf("  intent to ready          %8.2f ms\n", median(ready));
    // The worst frame shown is the median of each run's slowest frame, so a single disturbed run
    // does not decide it.
    std::printf("  scroll frame             %8.2f ms (worst frame %.2f ms)\n", median(scroll), median(worst));
    theme->dispose();
    return 0;
}
