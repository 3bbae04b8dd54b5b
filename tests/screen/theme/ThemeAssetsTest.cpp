// The pictures the build draws into the install directory.
#include "support/screen/ThemeFixture.h"

#include "screen/theme/ThemeTextureNames.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>

#include <map>
#include <set>

namespace names = screen::theme::names;

namespace {

// Applied to the built install directory and to the output of a second run alike, so both are
// compared from the same level.
QString velmo(const QString& root)
{
    return QDir(root).filePath("assets/theme/velmo");
}

// Name (file name without extension) -> size, for one folder.
std::map<std::string, QSize> sizesIn(const QString& folder)
{
    std::map<std::string, QSize> out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QImageReader reader(path);
        // The size is asked of the reader without decoding the picture, and is invalid for a file
        // it cannot read. Keys are bare names, so two files of the same name in different
        // subfolders would share one entry.
        out[QFileInfo(path).completeBaseName().toStdString()] = reader.size();
    }
    return out;
}

// Relative path -> content hash, for every file below a folder.
std::map<QString, QByteArray> hashesBelow(const QString& folder)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // A file that cannot be opened is left out and then shows up as missing in the comparison.
        if (!f.open(QIODevice::ReadOnly)) continue;
        // Relative paths as keys let trees in two different directories be compared.
        out[QDir(folder).relativeFilePath(path)] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    return out;
}

// Gathers the names from the lists the theme itself declares, so a name added there is checked
// here without further work.
std::vector<std::string> everyName()
{
    std::vector<std::string> all;
    for (auto n : names::PLAIN) all.emplace_back(n);
    for (const auto& n : names::NINE_SLICE) all.emplace_back(n.name);
    for (const auto& n : names::THREE_SLICE) all.emplace_back(n.name);
    for (const auto& n : names::keyboardNames()) all.push_back(n);
    return all;
}

class ThemeAssetsTest : public ::testing::Test {
protected:
    // Must stay ahead of the four maps, which are initialised from it in order of declaration. The
    // folders are read anew for each test, since each gets its own fixture object.
    const QString base = velmo(QString::fromStdString(themetest::generatedInstallDirectory()));
    const std::map<std::string, QSize> sd = sizesIn(base + "/sd");
    const std::map<std::string, QSize> hd = sizesIn(base + "/hd");
    const std::map<std::string, QSize> scale = sizesIn(base + "/scale");
    const std::map<std::string, QSize> fixed = sizesIn(base + "/fixed");

    // The size of a name as the theme loads it in one definition.
    QSize sizeOf(const std::string& name, bool inHd) const
    {
        // The folder of the definition comes first, then the two shared ones. A name found in none
        // of them gives a default QSize, which is invalid, and the tests rely on that.
        for (const auto* folder : {inHd ? &hd : &sd, &scale, &fixed}) {
            auto it = folder->find(name);
            if (it != folder->end()) return it->second;
        }
        return {};
    }
};

} // namespace

TEST_F(ThemeAssetsTest, EveryNameIsThereInBothDefinitionsAndInOneFolderOnly)
{
    for (const auto& name : everyName()) {
        EXPECT_TRUE(sizeOf(name, false).isValid()) << name << " (sd)";
        EXPECT_TRUE(sizeOf(name, true).isValid()) << name << " (hd)";
    }
    int loaderFrames = 0;
    for (const auto& [name, size] : sd) loaderFrames += name.starts_with(names::LOADER_PREFIX);
    EXPECT_GE(loaderFrames, 8);
    // sd and hd are alternatives; scale and fixed go with either.
    for (const auto* definition : {&sd, &hd})
        for (const auto& [name, size] : *definition) EXPECT_EQ(scale.count(name) + fixed.count(name), 0u) << name;
    for (const auto& [name, size] : scale) EXPECT_EQ(fixed.count(name), 0u) << name;
    EXPECT_EQ(fixed.count("gradient-gray"), 1u);
    EXPECT_EQ(sd.count("gradient-gray") + hd.count("gradient-gray"), 0u);
    // The two definitions hold the same names.
    std::set<std::string> sdNames, hdNames;
    // The maps themselves cannot be compared, as the sizes differ between the definitions.
    for (const auto& [n, s] : sd) sdNames.insert(n);
    for (const auto& [n, s] : hd) hdNames.insert(n);
    EXPECT_EQ(sdNames, hdNames);
}

TEST_F(ThemeAssetsTest, HdPicturesAreTwiceTheirSdSize)
{
    for (const auto& [name, size] : sd) {
        // Stops here if the name is missing, because at() in the next line would throw.
        ASSERT_TRUE(hd.count(name)) << name;
        EXPECT_EQ(hd.at(name), size * 2) << name;
    }
}

TEST_F(ThemeAssetsTest, SlicedPicturesAreLargerThanTheirRegions)
{
    for (const bool inHd : {false, true}) {
        // Regions are given in sd pixels and doubled for hd. A region ending at 30 needs a picture
        // of at least 31 in sd and 61 in hd, so that something is left for the far edge.
        const int f = inHd ? 2 : 1;
        for (const auto& n : names::NINE_SLICE) {
            const QSize s = sizeOf(std::string(n.name), inHd);
            EXPECT_GT(s.width(), (n.x + n.width) * f) << n.name;
            EXPECT_GT(s.height(), (n.y + n.height) * f) << n.name;
        }
        for (const auto& n : names::THREE_SLICE) {
            const QSize s = sizeOf(std::string(n.name), inHd);
            // Some pictures are the same in both definitions, so their regions must not be
            // doubled.
            const int k = n.sameInBothDefinitions ? 1 : f;
            EXPECT_GT(n.vertical ? s.height() : s.width(), (n.first + n.middle) * k) << n.name;
        }
    }
    EXPECT_GE(sd.at("button-blue").width(), 43);
    EXPECT_GE(sd.at("button-blue").height(), 41);
}

TEST_F(ThemeAssetsTest, SizesFitTheirUse)
{
    EXPECT_EQ(sd.at("navigation-item-active"), QSize(112, 70));
    EXPECT_EQ(sd.at("template-market-background"), QSize(1024, 768));
    EXPECT_EQ(hd.at("template-market-background"), QSize(2048, 1536));
    for (const char* video : {"video-playback-play", "video-playback-pause-down", "video-playback-close"}) {
        EXPECT_GE(sd.at(video).width(), 40) << video;
        EXPECT_LE(sd.at(video).width(), 48) << video;
        EXPECT_EQ(sd.at(video).width(), sd.at(video).height()) << video;
    }
}

// The code keyboard lays its keys out from their sizes: its rows must fit the
// stage's width and the raised key area its height.
TEST_F(ThemeAssetsTest, TheKeyboardFitsATabletStageInBothDefinitions)
{
    struct Case {
        bool inHd;
        double stageW, stageH, scale, drawScale;
    };
    // The last case lays out at 1.5 but draws the hd pictures at 0.7, so key sizes and gaps do not
    // grow by the same factor.
    const Case cases[] = {{false, 1024, 768, 1.0, 1.0}, {true, 2048, 1536, 2.0, 1.0}, {true, 1980, 1114, 1.5, 0.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stageW);
        auto key = [&](const std::string& stem) { return QSizeF(sizeOf(stem + "-skin", c.inHd)) * c.drawScale; };
        // Each key advances by its width plus the gap, rounded down, and the gap after the last
        // key is taken off again. Three keys of 60 with a gap of 14 give 3 * 74 - 14 = 208.
        auto rowWidth = [&](const std::vector<std::string>& stems, double gap) {
            double w = 0;
            for (const auto& s : stems) w += std::floor(key(s).width() + gap);
            return w - gap;
        };
        auto letters = [](const char* keys) {
            std::vector<std::string> out;
            for (const char* k = keys; *k; ++k) out.push_back(std::string("char-") + *k);
            return out;
        };
        const double digitGap = std::floor(15 * c.scale), gap = std::floor(14 * c.scale);
        std::vector<std::string> digits;
        for (char d = '0'; d <= '9'; ++d) digits.push_back(std::string("num-") + d);
        EXPECT_LE(rowWidth(digits, digitGap), c.stageW);
        EXPECT_LE(rowWidth(letters("QWERTZUIOP"), gap), c.stageW);
        // This row is indented, by 50 at scale 1 and by 75 at 1.5, and the indent counts towards
        // the width.
        EXPECT_LE(std::round(50 * c.scale) + rowWidth(letters("ASDFGHJKL"), gap), c.stageW);
        auto row3 = letters("YXCVBNM");
        // The third row also holds the hyphen in front and the two arrow keys behind its letters.
        row3.insert(row3.begin(), "char-HYPHEN");
        row3.push_back("btn-LEFT");
        row3.push_back("btn-RIGHT");
        EXPECT_LE(rowWidth(row3, gap), c.stageW);
        EXPECT_LE(rowWidth({"btn-CLOSE", "btn-OK", "btn-DEL"}, gap), c.stageW);
        // Rows 94 apart; the raised area from round(230 s) down to the
        // control row's bottom stays on the stage.
        EXPECT_LE(key("char-Q").height(), std::round(94 * c.scale));
        // Each part is rounded by itself before adding, so the sum can differ from rounding the
        // total. At scale 1 the parts give 654 and leave 114 of 768 for the OK key; at 1.5 they
        // give 982 and leave 132 of 1114.
        const double bottom = std::round(230 * c.scale) + std::max(1.0, std::round(c.scale)) + std::round(26 * c.scale)
                              + std::round(112 * c.scale) + std::round(285 * c.scale) + key("btn-OK").height();
        EXPECT_LE(bottom, c.stageH);
    }
}

TEST_F(ThemeAssetsTest, PicturesAreNotBlank)
{
    for (const auto& name : everyName()) {
        QImage image(base + "/sd/" + QString::fromStdString(name) + ".png");
        // A name without an sd picture is looked up in the fixed folder, and one found in neither
        // place fails the test.
        if (image.isNull()) image.load(base + "/fixed/" + QString::fromStdString(name) + ".png");
        ASSERT_FALSE(image.isNull()) << name;
        int opaque = 0;
        // Samples a coarse grid instead of each pixel: a height of 768 is read in steps of 48. The
        // step is at least 1, or pictures under 16 pixels would loop forever.
        for (int y = 0; y < image.height(); y += std::max(1, image.height() / 16))
            for (int x = 0; x < image.width(); x += std::max(1, image.width() / 16))
                opaque += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(opaque, 0) << name;
    }
}

TEST_F(ThemeAssetsTest, ASecondRunWritesTheSameBytes)
{
    QTemporaryDir out;
    QProcess generator;
    auto env = QProcessEnvironment::systemEnvironment();
    // Lets the generator run on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // With leak detection on, a leak report would change the exit code that is checked below.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    generator.setProcessEnvironment(env);
    generator.start(KOL_THEME_ASSET_GENERATOR, {QString("--font=") + KOL_THEME_GLYPH_FONT, out.path()});
    // Waits up to two minutes, and also fails when the generator could not be started.
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    const auto again = hashesBelow(velmo(out.path()));
    const auto built = hashesBelow(base);
    // Two empty trees would count as equal, so the built one must hold something.
    ASSERT_FALSE(built.empty());
    // The loop below walks the built files and finds missing or changed ones; a surplus file in
    // the second run is caught by this count.
    EXPECT_EQ(again.size(), built.size());
    std::vector<std::string> differing;
    for (const auto& [file, hash] : built) {
        auto it = again.find(file);
        if (it == again.end() || it->second != hash) differing.push_back(file.toStdString());
    }
    // The message, with its front(), is evaluated when the expectation fails, and then the list
    // has at least one entry.
    EXPECT_TRUE(differing.empty()) << differing.size() << " files differ, the first " << differing.front();
}
