// The demo build: the demo catalogue made from a clean folder, then the build
// asked again with nothing changed, through the build system as the run
// command asks it; and the size of each market as the catalogue service
// serves it (its current revision, every language and variant).
//
//   bench_demo_build [ROUNDS]
//
// Goals: under 2 minutes clean, under 5 s unchanged.
#include "platform/file/FileSystem.h"
#include "services/catalogue/CatalogueSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

double buildSeconds()
{
    QElapsedTimer timer;
    timer.start();
    QProcess build;
    build.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    build.start("cmake", {"--build", KOL_BUILD_DIR, "--target", "kol-demo"});
    build.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (build.exitStatus() != QProcess::NormalExit || build.exitCode() != 0) {
        std::fprintf(stderr, "bench_demo_build: the build failed:\n%s\n", build.readAllStandardOutput().constData());
        std::exit(1);
    }
    return seconds;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string demo = KOL_DEMO_DIR;
    // The tools themselves are built first, so that only the demo is timed.
    buildSeconds();
    std::vector<double> clean, unchanged;
    for (int r = 0; r < rounds; ++r) {
        QDir(QString::fromStdString(demo + "/catalogue")).removeRecursively();
        QDir(QString::fromStdString(demo + "/tpi")).removeRecursively();
        // Absent after a failed build: nothing to delete then.
        static_cast<void>(platform::file::deleteFile(demo + "/catalogue.stamp"));
        clean.push_back(buildSeconds());
        unchanged.push_back(buildSeconds());
    }
    std::printf("demo build, %d rounds: clean %.1f s (median; %.1f-%.1f), unchanged %.2f s (median; %.2f-%.2f)\n",
                rounds, median(clean), *std::min_element(clean.begin(), clean.end()),
                *std::max_element(clean.begin(), clean.end()), median(unchanged),
                *std::min_element(unchanged.begin(), unchanged.end()),
                *std::max_element(unchanged.begin(), unchanged.end()));

    const auto source = services::catalogue::CatalogueSource::load(demo + "/catalogue");
    std::map<std::string, std::pair<double, std::size_t>> markets;
    for (const auto& [key, offer] : source.revision(source.current)->offers)
        for (const auto& package : offer.packages)
            for (const auto& variant : package.variants)
                for (const auto& [path, file] : variant.files) {
                    markets[offer.market].first += static_cast<double>(file.size);
                    ++markets[offer.market].second;
                }
    std::printf("%-6s %12s %8s\n", "market", "MB served", "files");
    for (const auto& [market, size] : markets)
        std::printf("%-6s %12.1f %8zu\n", market.c_str(), size.first / 1e6, size.second);
    return 0;
}
