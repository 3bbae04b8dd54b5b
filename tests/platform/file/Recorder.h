#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/file/FileError.h"
#include "platform/file/FileStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace filetest {

// Records the events of one dispatcher in order, with their payloads.
struct Recorder {
    struct Entry {
        std::string type;
        platform::file::Error error;
        platform::file::StreamProgress progress;
        platform::file::OutputProgress output;
    };

    Recorder(platform::EventDispatcher& source, std::initializer_list<const char*> types)
    {
        listener = platform::makeListener([this](platform::Event& e) {
            Entry entry{e.type(), {}, {}, {}};
            if (auto* err = e.dataAs<platform::file::Error>()) entry.error = *err;
            if (auto* p = e.dataAs<platform::file::StreamProgress>()) entry.progress = *p;
            if (auto* o = e.dataAs<platform::file::OutputProgress>()) entry.output = *o;
            entries.push_back(entry);
        });
        for (const char* t : types) source.addEventListener(t, listener);
    }

    std::vector<std::string> types() const
    {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.type);
        return out;
    }
    // The types with runs of one repeated type collapsed ("progress*" style checks).
    std::vector<std::string> collapsed() const
    {
        std::vector<std::string> out;
        for (const auto& e : entries)
            if (out.empty() || out.back() != e.type) out.push_back(e.type);
        return out;
    }
    bool has(const std::string& type) const
    {
        for (const auto& e : entries)
            if (e.type == type) return true;
        return false;
    }
    const Entry* last(const std::string& type) const
    {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->type == type) return &*it;
        return nullptr;
    }

    platform::Listener listener;
    std::vector<Entry> entries;
};

// A temporary folder with helpers to lay out and read back files.
struct Tree {
    QTemporaryDir dir;

    std::string path(const std::string& rel = {}) const
    {
        return rel.empty() ? dir.path().toStdString() : dir.path().toStdString() + "/" + rel;
    }
    void put(const std::string& rel, const QByteArray& content) const
    {
        const QString p = QString::fromStdString(path(rel));
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
    QByteArray get(const std::string& rel) const
    {
        QFile f(QString::fromStdString(path(rel)));
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        return f.readAll();
    }
    // Every file below `rel` as "relative/path=content", sorted; folders as "relative/path/".
    std::vector<std::string> listing(const std::string& rel = {}) const
    {
        std::vector<std::string> out;
        walk(QString::fromStdString(path(rel)), QString(), out);
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    static void walk(const QString& abs, const QString& prefix, std::vector<std::string>& out)
    {
        const auto infos = QDir(abs).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo& info : infos) {
            const QString rel = prefix + info.fileName();
            if (info.isDir() && !info.isSymLink()) {
                out.push_back((rel + "/").toStdString());
                walk(info.filePath(), rel + "/", out);
            } else {
                QFile f(info.filePath());
                f.open(QIODevice::ReadOnly);
                out.push_back((rel + "=" + QString::fromUtf8(f.readAll())).toStdString());
            }
        }
    }
};

} // namespace filetest
