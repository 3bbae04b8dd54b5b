// The batch downloader against curl: 2,000 files of mixed sizes (1 KB to
// 2 MB, about 400 MB in all) from the loopback test server, with 8 workers,
// and `curl --parallel --parallel-max 8` fetching the same files from the
// same server. Reports throughput, CPU time (user + system) and peak memory
// of both, and the downloader's figures as multiples of curl's.
//
//   bench_batch_download [--rounds=N]   (5 rounds by default)
//
// The runs alternate: each round runs the downloader and curl once each, the
// order swapped from one round to the next, so that a change in the
// machine's load reaches both alike. Each round divides the downloader's
// figures by curl's; the medians of those ratios are the result. A run of
// curl with --parallel-max 6 goes with every round for reference: one Qt
// connection pool opens at most 6 connections to a host, which is why the
// HTTP client spreads requests over two pools.
//
// Peak memory: the downloader's is this process's peak resident size
// (VmHWM, reset before each run), shown beside what the process held just
// before the run. Curl runs under the small launcher bench-rusage (built
// beside this program), which reports curl's own peak and CPU time: started
// from this process directly, curl would report this process's peak as its
// own.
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

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

constexpr int FILE_COUNT = 2000;
constexpr int WORKERS = 8;

struct Item {
    std::string name;
    std::int64_t size;
};

// One run of one contender.
struct Run {
    double seconds = 0;
    double mbPerSecond = 0;
    // User + system CPU time, and the system part.
    double cpuSeconds = 0;
    double sysSeconds = 0;
    double peakMb = 0;
    // What the process held when the run started (the downloader only).
    double startMb = 0;
};

struct Setup {
    std::unique_ptr<QTemporaryDir> dir;
    std::string site;
    std::string baseUrl;
    std::vector<Item> items;
    std::int64_t totalBytes = 0;
    QProcess server;
};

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

// Empty when every file is there with every byte; otherwise what is wrong.
std::string checkDownload(const Setup& s, const std::string& folder)
{
    int count = 0;
    const std::int64_t bytes = bytesBelow(folder, &count);
    if (count == FILE_COUNT && bytes == s.totalBytes) return {};
    return "incomplete download: " + std::to_string(count) + " files, " + std::to_string(bytes) + " bytes";
}

double seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// User and system CPU time of this process so far, all its threads.
std::pair<double, double> cpuOfThisProcess()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

// The downloader, listened to as the installer does. Throws with what went
// wrong.
Run runDownloader(const Setup& s)
{
    const std::string root = s.dir->filePath("quenlo").toStdString();
    QDir(QString::fromStdString(root)).removeRecursively();

    auto batch = std::make_shared<quenlo::loader::advanced::BatchDownloader>();
    batch->setSimultanAmount(WORKERS);
    batch->setRootDirectory(quenlo::file::File(root));
    for (const auto& item : s.items) batch->add(s.baseUrl + item.name, item.name);
    QEventLoop loop;
    std::string error;
    std::int64_t lastLoaded = 0;
    batch->addEventListener("progress", platform::makeListener([&](platform::Event& e) {
        lastLoaded = e.dataAs<quenlo::loader::advanced::BatchProgress>()->loaded;
    }));
    batch->addEventListener("complete", platform::makeListener([&](platform::Event&) { loop.quit(); }));
    batch->addEventListener("error", platform::makeListener([&](platform::Event& e) {
        error = *e.dataAs<std::string>();
        loop.quit();
    }));

    Run run;
    run.startMb = readStatusKb("VmRSS") / 1024.0;
    resetPeakMemory();
    const auto cpu0 = cpuOfThisProcess();
    const auto t0 = std::chrono::steady_clock::now();
    batch->start();
    loop.exec();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto cpu1 = cpuOfThisProcess();
    run.sysSeconds = cpu1.second - cpu0.second;
    run.cpuSeconds = cpu1.first - cpu0.first + run.sysSeconds;
    run.peakMb = readStatusKb("VmHWM") / 1024.0;
    batch->dispose();
    (void)lastLoaded;

    if (!error.empty()) throw std::runtime_error("batch failed: " + error.substr(0, 300));
    if (auto wrong = checkDownload(s, root); !wrong.empty()) throw std::runtime_error(wrong);
    run.mbPerSecond = s.totalBytes / run.seconds / 1e6;
    return run;
}

// The launcher beside this program.
std::string launcherProgram()
{
    return (QCoreApplication::applicationDirPath() + "/bench-rusage").toStdString();
}

// curl with `parallel` transfers at a time, under the launcher. Throws with
// what went wrong.
Run runCurl(const Setup& s, int parallel)
{
    const std::string config = s.dir->filePath("curl.cfg").toStdString();
    const std::string root = s.dir->filePath("curl").toStdString();
    const std::string result = s.dir->filePath("curl.rusage").toStdString();
    {
        std::ofstream cfg(config);
        for (const auto& item : s.items) {
            cfg << "url = \"" << s.baseUrl << item.name << "\"\n";
            cfg << "output = \"" << root << "/" << item.name << "\"\n";
        }
    }
    QDir(QString::fromStdString(root)).removeRecursively();
    QFile::remove(QString::fromStdString(result));

    std::vector<std::string> args = {"bench-rusage", result,          "curl",       "--parallel",
                                     "--parallel-max", std::to_string(parallel), "--create-dirs", "--fail",
                                     "--silent",     "--no-progress-meter", "--show-error", "--config", config};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string launcher = launcherProgram();
    pid_t pid = 0;
    if (const int e = posix_spawn(&pid, launcher.c_str(), nullptr, nullptr, argv.data(), environ))
        throw std::runtime_error(launcher + " could not be started: " + std::strerror(e));
    int status = 0;
    waitpid(pid, &status, 0);

    Run run;
    long peakKb = 0;
    int code = -1;
    std::ifstream in(result);
    double user = 0, sys = 0;
    if (!(in >> run.seconds >> user >> sys >> peakKb >> code)) throw std::runtime_error("curl did not run");
    if (code != 0) throw std::runtime_error("curl failed (" + std::to_string(code) + ")");
    if (auto wrong = checkDownload(s, root); !wrong.empty()) throw std::runtime_error(wrong);
    run.cpuSeconds = user + sys;
    run.sysSeconds = sys;
    run.peakMb = peakKb / 1024.0;
    run.mbPerSecond = s.totalBytes / run.seconds / 1e6;
    return run;
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <class F>
double medianOf(const std::vector<Run>& runs, F field)
{
    std::vector<double> v;
    for (const auto& r : runs) v.push_back(field(r));
    return median(v);
}

void printRun(const char* who, int round, const Run& r)
{
    std::printf("  round %d  %-22s %5.0f MB/s  %5.2f s  CPU %5.2f s (system %4.2f)  peak %5.1f MB", round, who,
                r.mbPerSecond, r.seconds, r.cpuSeconds, r.sysSeconds, r.peakMb);
    if (r.startMb > 0) std::printf(" (%.1f MB at its start)", r.startMb);
    std::printf("\n");
    std::fflush(stdout);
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
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
        } else {
            std::fprintf(stderr, "usage: %s [--rounds=N]\n", argv[0]);
            return 2;
        }
    }

    Setup setup;
    const QString base = qEnvironmentVariable("KOL_BENCH_DIR", QDir::tempPath());
    setup.dir = std::make_unique<QTemporaryDir>(base + "/kol-bench-XXXXXX");
    if (!setup.dir->isValid()) {
        std::fprintf(stderr, "cannot make a folder below %s\n", qPrintable(base));
        return 1;
    }
    if (!QFileInfo(QString::fromStdString(launcherProgram())).isExecutable()) {
        std::fprintf(stderr, "the launcher %s is missing (build the target bench-rusage)\n", launcherProgram().c_str());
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
    std::printf("%d files, %.1f MB, %d workers, server %s, %d rounds\n", FILE_COUNT, setup.totalBytes / 1e6, WORKERS,
                setup.baseUrl.c_str(), rounds);
    std::fflush(stdout);

    platform::QtScheduler scheduler;
    platform::net::HttpClient client;
    std::vector<Run> quenlo, curl, curl6;
    std::vector<double> speedRatio, cpuRatio, memoryRatio, speedRatio6;
    int status = 0;
    try {
        for (int round = 1; round <= rounds; ++round) {
            Run q, c;
            // The order turns every round.
            if (round % 2) {
                q = runDownloader(setup);
                printRun("BatchDownloader", round, q);
                c = runCurl(setup, WORKERS);
                printRun("curl --parallel-max 8", round, c);
            } else {
                c = runCurl(setup, WORKERS);
                printRun("curl --parallel-max 8", round, c);
                q = runDownloader(setup);
                printRun("BatchDownloader", round, q);
            }
            const Run c6 = runCurl(setup, 6);
            printRun("curl --parallel-max 6", round, c6);
            quenlo.push_back(q);
            curl.push_back(c);
            curl6.push_back(c6);
            speedRatio.push_back(q.mbPerSecond / c.mbPerSecond);
            cpuRatio.push_back(q.cpuSeconds / c.cpuSeconds);
            memoryRatio.push_back(q.peakMb / c.peakMb);
            speedRatio6.push_back(q.mbPerSecond / c6.mbPerSecond);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }

    if (!quenlo.empty()) {
        auto report = [](const char* who, const std::vector<Run>& runs) {
            std::printf("%-22s %5.0f MB/s  CPU %5.2f s  peak %5.1f MB   (medians of %zu runs)\n", who,
                        medianOf(runs, [](const Run& r) { return r.mbPerSecond; }),
                        medianOf(runs, [](const Run& r) { return r.cpuSeconds; }),
                        medianOf(runs, [](const Run& r) { return r.peakMb; }), runs.size());
        };
        std::printf("\n");
        report("BatchDownloader", quenlo);
        report("curl --parallel-max 8", curl);
        report("curl --parallel-max 6", curl6);
        // Later runs start with what the allocator kept from the earlier ones.
        std::printf("BatchDownloader's first run: the process held %.1f MB at its start, %.1f MB at its peak\n",
                    quenlo.front().startMb, quenlo.front().peakMb);
        std::printf("BatchDownloader / curl, medians of the rounds' ratios: throughput %.2f (goal >= 1.0), "
                    "CPU %.2f (goal <= 1.5), peak memory %.2f (goal < 2)\n",
                    median(speedRatio), median(cpuRatio), median(memoryRatio));
        std::printf("(throughput against curl --parallel-max 6: %.2f)\n", median(speedRatio6));
    }

    setup.server.terminate();
    if (!setup.server.waitForFinished(5000)) setup.server.kill();
    setup.server.waitForFinished(5000);
    return status;
}
