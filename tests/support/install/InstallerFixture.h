#pragma once

// Installing from the local catalogue service: runs of the installer, the
// disk state of build directory, manifest and temp as listings, and the
// listing a set of package hashes must give.

#include "support/install/CatalogueFixture.h"
#include "platform/file/FaultInjector.h"
#include "support/Gate.h"
#include "task/kol/BuildInstallTask.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <set>

namespace cataloguetest {

using task::kol::BuildInstallTask;
using Strings = std::vector<std::string>;

// Every entry below a folder as "path=<sha1>" or "path/", sorted.
inline Strings listing(const std::string& folder)
{
    Strings out;
    std::function<void(const QString&, const QString&)> walk = [&](const QString& abs, const QString& prefix) {
        for (const QFileInfo& info : QDir(abs).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString rel = prefix + info.fileName();
            if (info.isDir() && !info.isSymLink()) {
                out.push_back((rel + "/").toStdString());
                walk(info.filePath(), rel + "/");
            } else {
                QFile f(info.filePath());
                f.open(QIODevice::ReadOnly);
                out.push_back(rel.toStdString() + "="
                              + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex().toStdString());
            }
        }
    };
    walk(QString::fromStdString(folder), QString());
    std::sort(out.begin(), out.end());
    return out;
}

inline std::string fileBytes(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

// One run of the installer with its events.
struct Install {
    std::shared_ptr<BuildInstallTask> task;
    TaskEvents events;

    // The events without "run" and "update".
    Strings outcome() const
    {
        Strings out;
        for (const auto& e : events.entries) {
            if (e.type != "run" && e.type != "update") out.push_back(e.type);
        }
        return out;
    }
    std::vector<BuildInstallTask::Progress> progress() const
    {
        std::vector<BuildInstallTask::Progress> out;
        for (const auto& e : events.entries) {
            if (auto* p = std::any_cast<BuildInstallTask::Progress>(&e.data)) out.push_back(*p);
        }
        return out;
    }
};

class InstallerFixture : public CatalogueFixture {
protected:
    using CatalogueFixture::CatalogueFixture;
    ~InstallerFixture() override { gate.open(); }

    // The default choice of the German catalogue: base, Aquora "sd",
    // Linea, the documents (names with blanks and umlauts).
    Strings choice(const std::string& revision = {}) const
    {
        return {hashOf("base-installation", "standard", "de", "deu", revision), hashOf("aquora", "sd", "de", "deu", revision),
                hashOf("linea", "standard", "de", "deu", revision), hashOf("documents", "standard", "de", "deu", revision)};
    }

    // What the build directory must hold for the hashes: each variant's
    // files, the first of a path counting.
    Strings expectedListing(const Strings& hashes, const std::string& market = "de", const std::string& language = "deu")
    {
        std::map<std::string, std::string> files;
        for (const auto& h : hashes) {
            const auto* v = service->source().variantByHash(service->source().current, market, language, h);
            if (!v) continue;
            for (const auto& [path, file] : v->files) files.emplace(path, file.digest);
        }
        std::set<std::string> entries;
        for (const auto& [path, digest] : files) {
            entries.insert(path + "=" + digest);
            for (auto slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
                entries.insert(path.substr(0, slash + 1));
        }
        return Strings(entries.begin(), entries.end());
    }

    void start(Install& run, const Strings& hashes, const std::string& market = "de", const std::string& language = "deu")
    {
        run.task = application::task::Task::create<BuildInstallTask>(market, language, hashes);
        run.events.attach(*run.task, {"run", "update", "error", "stop", "complete",
                                      BuildInstallTask::EVENT_ERROR_DISKSPACE, BuildInstallTask::EVENT_ERROR_CRITICAL});
        run.task->run();
    }
    // Drives the run until it has ended (stopped or killed) and lets what is
    // left land.
    bool finish(Install& run)
    {
        const bool ended = drive([&] {
            return run.task->state() != application::task::Task::STATE_RUN && !run.task->isStopping();
        });
        settle();
        return ended;
    }
    bool install(const Strings& hashes, const std::string& market = "de", const std::string& language = "deu")
    {
        Install run;
        start(run, hashes, market, language);
        if (!finish(run)) return false;
        run.task->kill();
        return run.outcome() == Strings{"complete", "stop"};
    }

    // Fails the first `op` on a path equal to or below `path` (exactly
    // below: the manifest's name begins like the catalogue folder's).
    void failFirst(platform::file::FileOp op, std::string path, int number = EIO)
    {
        auto left = std::make_shared<std::atomic<int>>(1);
        platform::file::FaultInjector::setHook([op, path, number, left](platform::file::FileOp o, const std::string& p) {
            const bool below = p == path || p.rfind(path + "/", 0) == 0;
            if (o != op || !below) return 0;
            return left->fetch_sub(1) > 0 ? number : 0;
        });
    }
    // Holds the file workers at the first `op` on a path that contains `part`.
    void holdAt(platform::file::FileOp op, std::string part)
    {
        platform::file::FaultInjector::setHook([this, op, part](platform::file::FileOp o, const std::string& p) {
            if (o == op && p.find(part) != std::string::npos) gate.arrive();
            return 0;
        });
    }

    platform::file::ScopedFaults faults;
    testsupport::Gate gate;
};

} // namespace cataloguetest
