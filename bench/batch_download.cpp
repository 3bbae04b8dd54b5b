// The batch downloader against curl: 2,000 files of mixed sizes (1 KB to
// 2 MB, about 400 MB in all) from the loopback test server, with 8 workers,
// and `curl --parallel --parallel-max 8` fetching the same files from the
// same server in the same run. Reports throughput and peak memory of both,
// then their ratio.
//
//   bench_batch_download   (three runs of each, medians compared)
//
// Needs kol-test-server (built with the tests: found beside the benchmark
// in the build tree, or named by KOL_TEST_SERVER) and curl. Files go to a
// temporary folder (KOL_BENCH_DIR to choose where).
#include "quenlo/file/File.h"
#include "quenlo/loader/advanced/BatchDownloader.h"

#include "platform/core/Event.h"
#include "platform/core/QtScheduler.h"
#include "platform/net/HttpClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int FILE_COUNT = 2000;
constexpr int WORKERS = 8;

struct Item {
    std::string name;
    std::int64_t size;
};

struct RunResult {
    double seconds = 0;
    double mbPerSecond = 0;
    double peakMb = 0;
};

struct Setup {
    std::unique_ptr<QTemporaryDir> dir;
    std::string site;
    std::string baseUrl;
    std::vector<Item> items;
    std::int64_t totalBytes = 0;
    QProcess server;
    std::vector<RunResult> quenlo;
    std::vector<RunResult> curl;
    std::vector<RunResult> curl6;
};
Setup* g = nullptr;

// Sizes from 1 KB to 2 MB: about half small (1-16 KB), a third medium
// (16-256 KB), the rest large (256 KB-2 MB); about 400 MB in all.
std::vector<Item> makeItems()
{
    std::mt19937 rng(20270101);
    auto between = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
    std::vector<Item> items;
    for (int i = 0; i < FILE_COUNT; ++i) {
        const int bucket = std::uniform_int_distribution<int>(0, 99)(rng);
        std::int64_t size;
        if (i == 0) {
            size = 1024;
        } else if (i == 1) {
            size = 2 * 1024 * 1024;
        } else if (bucket < 52) {
            size = between(1024, 16 * 1024);
        } else if (bucket < 87) {
            size = between(16 * 1024, 256 * 1024);
        } else {
            size = between(256 * 1024, 2 * 1024 * 1024);
        }
        char name[64];
        std::snprintf(name, sizeof name, "p%02d/f%04d.bin", i % 20, i);
        items.push_back({name, size});
    }
    return items;
}

void writeSite(const std::string& site, const std::vector<Item>& items)
{
    std::string pattern(2 * 1024 * 1024 + 4096, '\0');
    std::mt19937 rng(7);
    for (auto& c : pattern) c = static_cast<char>(rng());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string path = site + "/" + items[i].name;
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
        std::ofstream out(path, std::ios::binary);
        out.write(pattern.data() + (i % 4096), items[i].size);
    }
}

double readStatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(k, 0) == 0) return std::atof(line.c_str() + k.size());
    }
    return 0;
}

// Starts counting this process's peak memory afresh.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::int64_t bytesBelow(const std::string& folder, int* count)
{
    std::int64_t total = 0;
    *count = 0;
    QDirIterator it(QString::fromStdString(folder), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
        ++*count;
    }
    return total;
}

bool checkDownload(benchmark::State& state, const std::string& folder)
{
    int count = 0;
    const std::int64_t bytes = bytesBelow(folder, &count);
    if (count != FILE_COUNT || bytes != g->totalBytes) {
        state.SkipWithError(("incomplete download: " + std::to_string(count) + " files, " + std::to_string(bytes)
                             + " bytes").c_str());
        return false;
    }
    return true;
}

void BM_BatchDownloader(benchmark::State& state)
{
    platform::QtScheduler scheduler;
    platform::net::HttpClient client;
    for (auto _ : state) {
        const std::string root = g->dir->filePath("quenlo").toStdString();
        QDir(QString::fromStdString(root)).removeRecursively();

        auto batch = std::make_shared<quenlo::loader::advanced::BatchDownloader>();
        batch->setSimultanAmount(WORKERS);
        batch->setRootDirectory(quenlo::file::File(root));
        for (const auto& item : g->items) batch->add(g->baseUrl + item.name, item.name);
        QEventLoop loop;
        std::string error;
        std::int64_t lastLoaded = 0;
        // Listened to as the installer does.
        batch->addEventListener("progress", platform::makeListener([&](platform::Event& e) {
            lastLoaded = e.dataAs<quenlo::loader::advanced::BatchProgress>()->loaded;
        }));
        batch->addEventListener("complete", platform::makeListener([&](platform::Event&) { loop.quit(); }));
        batch->addEventListener("error", platform::makeListener([&](platform::Event& e) {
            error = *e.dataAs<std::string>();
            loop.quit();
        }));

        resetPeakMemory();
        const auto t0 = std::chrono::steady_clock::now();
        batch->start();
        loop.exec();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double peakMb = readStatusKb("VmHWM") / 1024.0;
        batch->dispose();

        state.SetIterationTime(seconds);
        if (!error.empty()) {
            state.SkipWithError(("batch failed: " + error.substr(0, 300)).c_str());
            break;
        }
        if (!checkDownload(state, root)) break;
        g->quenlo.push_back({seconds, g->totalBytes / seconds / 1e6, peakMb});
        state.counters["MB/s"] = g->totalBytes / seconds / 1e6;
        state.counters["peak_MB"] = peakMb;
        (void)lastLoaded;
    }
    state.SetBytesProcessed(state.iterations() * g->totalBytes);
}

// state.range(0): curl's --parallel-max. The comparison is with 8; 6 is run
// beside it for reference: one Qt connection pool opens at most 6 connections
// to a host, which is why the HTTP client spreads requests over two pools.
void BM_CurlParallel(benchmark::State& state)
{
    const int parallel = static_cast<int>(state.range(0));
    const std::string config = g->dir->filePath("curl.cfg").toStdString();
    const std::string root = g->dir->filePath("curl").toStdString();
    {
        std::ofstream cfg(config);
        for (const auto& item : g->items) {
            cfg << "url = \"" << g->baseUrl << item.name << "\"\n";
            cfg << "output = \"" << root << "/" << item.name << "\"\n";
        }
    }
    for (auto _ : state) {
        QDir(QString::fromStdString(root)).removeRecursively();
        std::vector<std::string> args = {"curl",         "--parallel", "--parallel-max", std::to_string(parallel),
                                         "--create-dirs", "--fail",    "--silent",       "--no-progress-meter", "--show-error",
                                         "--config",     config};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("curl could not be started");
            break;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
        if (!checkDownload(state, root)) break;
        const double peakMb = usage.ru_maxrss / 1024.0;
        (parallel == WORKERS ? g->curl : g->curl6).push_back({seconds, g->totalBytes / seconds / 1e6, peakMb});
        state.counters["MB/s"] = g->totalBytes / seconds / 1e6;
        state.counters["peak_MB"] = peakMb;
    }
    state.SetBytesProcessed(state.iterations() * g->totalBytes);
}

BENCHMARK(BM_BatchDownloader)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlParallel)->Arg(WORKERS)->Arg(6)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

RunResult median(std::vector<RunResult> runs)
{
    if (runs.empty()) return {};
    std::sort(runs.begin(), runs.end(), [](const RunResult& a, const RunResult& b) { return a.seconds < b.seconds; });
    RunResult m = runs[runs.size() / 2];
    for (const auto& r : runs) m.peakMb = std::max(m.peakMb, r.peakMb);
    return m;
}

// The server program: KOL_TEST_SERVER, else the one the build tree holds
// beside this program (bench/ and tools/ are sibling folders), else PATH.
QString serverProgram()
{
    const QString given = qEnvironmentVariable("KOL_TEST_SERVER");
    if (!given.isEmpty()) return given;
    const QString built = QCoreApplication::applicationDirPath() + "/../tools/kol-test-server";
    if (QFileInfo(built).isExecutable()) return QFileInfo(built).canonicalFilePath();
    return "kol-test-server";
}

bool startServer(Setup& s)
{
    s.server.setProgram(serverProgram());
    s.server.setArguments({"--port", "0", "--root", QString::fromStdString(s.site), "--prefix", "/files/", "--quiet"});
    s.server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    s.server.start();
    if (!s.server.waitForStarted(10000)) return false;
    while (s.server.waitForReadyRead(10000)) {
        while (s.server.canReadLine()) {
            const QString line = QString::fromUtf8(s.server.readLine()).trimmed();
            if (line.startsWith("listening on ")) {
                s.baseUrl = line.mid(13).toStdString() + "/files/";
                return true;
            }
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    Setup setup;
    g = &setup;
    const QString base = qEnvironmentVariable("KOL_BENCH_DIR", QDir::tempPath());
    setup.dir = std::make_unique<QTemporaryDir>(base + "/kol-bench-XXXXXX");
    if (!setup.dir->isValid()) {
        std::fprintf(stderr, "cannot make a folder below %s\n", qPrintable(base));
        return 1;
    }
    setup.site = setup.dir->filePath("site").toStdString();
    setup.items = makeItems();
    for (const auto& i : setup.items) setup.totalBytes += i.size;
    writeSite(setup.site, setup.items);
    if (!startServer(setup)) {
        std::fprintf(stderr, "kol-test-server did not start (%s)\n", qPrintable(serverProgram()));
        return 1;
    }
    std::printf("%d files, %.1f MB, %d workers, server %s\n", FILE_COUNT, setup.totalBytes / 1e6, WORKERS,
                setup.baseUrl.c_str());
    std::fflush(stdout);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const RunResult q = median(setup.quenlo);
    const RunResult c = median(setup.curl);
    if (q.seconds > 0 && c.seconds > 0) {
        std::printf("\nBatchDownloader: %.0f MB/s (median of %zu), peak memory %.1f MB\n", q.mbPerSecond,
                    setup.quenlo.size(), q.peakMb);
        std::printf("curl --parallel:  %.0f MB/s (median of %zu), peak memory %.1f MB\n", c.mbPerSecond,
                    setup.curl.size(), c.peakMb);
        std::printf("BatchDownloader reaches %.0f%% of curl's throughput\n", 100.0 * q.mbPerSecond / c.mbPerSecond);
        const RunResult c6 = median(setup.curl6);
        if (c6.seconds > 0) {
            std::printf("(curl with --parallel-max 6: %.0f MB/s; BatchDownloader reaches %.0f%% of that)\n",
                        c6.mbPerSecond, 100.0 * q.mbPerSecond / c6.mbPerSecond);
        }
    }

    setup.server.terminate();
    if (!setup.server.waitForFinished(5000)) setup.server.kill();
    setup.server.waitForFinished(5000);
    return 0;
}
