/*
 * Loads folders of images into named textures, in steps that alternate between worker threads and
 * the UI thread. loadQueue() sends the folder names to a worker, onListed() starts one decoding
 * per file found, and onDecoded() makes the textures and counts the files until report() ends the
 * load. The textures and the load's state are touched on the UI thread only; the workers share
 * nothing with the store but the flag that tells them to give up. Each file has an order number,
 * which settles name conflicts whatever order the decodings finish in.
 */
#include "platform/display/AssetManager.h"

#include "platform/core/WorkerPool.h"
#include "platform/display/ImageDecoding.h"
#include "platform/display/Texture.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace platform::display {

namespace {

// The workers that list the folders.
WorkerPool& workers()
{
    static WorkerPool pool(QThread::idealThreadCount());
    return pool;
}

bool isImageSuffix(const QString& suffix)
{
    static const QList<QByteArray> supported = QImageReader::supportedImageFormats();
    static const char* wanted[] = {"png", "jpg", "jpeg", "gif", "bmp", "webp"};
    const QByteArray s = suffix.toLower().toLatin1();
    // A suffix must be on the list and also have a Qt image plugin, so "webp" files are passed
    // over where the plugin is absent. "jpg" is looked up as "jpeg".
    return std::any_of(std::begin(wanted), std::end(wanted), [&](const char* w) { return s == w; })
        && supported.contains(s == "jpg" ? QByteArray("jpeg") : s);
}

// Every image file below the folders, folder by folder in queue order and in
// alphabetical order of their paths within a folder: (name, path).
std::vector<std::pair<std::string, QString>> listImages(const std::vector<std::string>& folders)
{
    std::vector<std::pair<std::string, QString>> out;
    for (const auto& folder : folders) {
        const QString root = QString::fromStdString(folder);
        if (!QFileInfo(root).isDir()) {
            qWarning("Asset folder not found: %s", qPrintable(root));
            continue;
        }
        QStringList paths;
        QDirIterator it(root, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (isImageSuffix(QFileInfo(path).suffix())) paths.push_back(path);
        }
        // QDirIterator promises no order, and a file's place in this list decides which of two
        // equal names wins.
        paths.sort();
        // completeBaseName() cuts the last suffix only: "a.b.png" is named "a.b".
        for (const auto& path : paths) out.emplace_back(QFileInfo(path).completeBaseName().toStdString(), path);
    }
    return out;
}

} // namespace

// The flag is held by shared pointer because worker jobs may still read it after the store is
// gone.
AssetManager::AssetManager(double scale) : _scale(scale), _abandoned(std::make_shared<std::atomic<bool>>(false))
{
    // Asks the image plugins once on the UI thread, before any worker does.
    isImageSuffix(QStringLiteral("png"));
}

// Must run here, while the members still exist; it does nothing if the store was disposed before.
AssetManager::~AssetManager()
{
    dispose();
}

void AssetManager::enqueue(const std::string& folder)
{
    _queue.push_back(folder);
}

void AssetManager::loadQueue(std::function<void(double ratio)> onProgress)
{
    if (isDisposed()) throw std::logic_error("The asset store is disposed");
    if (_loading) throw std::logic_error("The asset store is already loading");
    _loading = std::make_unique<Load>();
    _loading->id = ++_nextLoad;
    _loading->onProgress = std::move(onProgress);
    // Taken out of the member, so folders enqueued while this load runs wait for the next one.
    const std::vector<std::string> folders = std::exchange(_queue, {});
    const std::uint64_t id = _loading->id;
    // Only plain data goes to the workers; the UI side stays on the UI thread.
    // Results that arrive after dispose() are dropped.
    workers().run(
        [abandoned = _abandoned, folders] {
            return *abandoned ? std::vector<std::pair<std::string, QString>>{} : listImages(folders);
        },
        [this, id](std::vector<std::pair<std::string, QString>> files) { onListed(id, std::move(files)); },
        lifeline());
}

void AssetManager::onListed(std::uint64_t loadId, std::vector<std::pair<std::string, QString>> files)
{
    // A result counts only for the load that asked for it.
    if (!_loading || _loading->id != loadId) return;
    _loading->total = files.size();
    // Sets aside a run of order numbers, one per file: a first load of 3 files has 0 to 2 and the
    // next begins at 3, so its files win over those loaded earlier.
    _loading->orderBase = _nextOrder;
    _nextOrder += files.size();
    // With no file to decode, onDecoded() would never run and the load would never end.
    if (files.empty()) {
        report(1.0);
        return;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The callback takes copies of the name and path because files is gone by the time it
        // runs.
        decodeImageFileAsync(
            files[i].second.toStdString(),
            [this, loadId, i, name = files[i].first, path = files[i].second](DecodedImage decoded) {
                if (!decoded.ok())
                    qWarning("Asset image not decoded: %s (%s)", qPrintable(path), decoded.message.c_str());
                onDecoded(loadId, i, name, decoded.image);
            },
            lifeline(), _abandoned);
    }
}

void AssetManager::onDecoded(std::uint64_t loadId, std::size_t index, const std::string& name, const QImage& image)
{
    if (!_loading || _loading->id != loadId) return;
    if (!image.isNull()) {
        const std::uint64_t order = _loading->orderBase + index;
        auto it = _textures.find(name);
        if (it == _textures.end()) {
            _textures.emplace(name, Entry{Texture::fromImage(image, _scale), order});
        } else {
            qWarning("Asset name in more than one file, the later one wins: %s", name.c_str());
            // Compares places in the listing, not times of arrival: if file 7 was decoded before
            // file 4 of the same name, file 4 is ignored when it comes.
            if (it->second.order < order) {
                // Whoever still holds the replaced texture is left with a disposed one and has to
                // call getTexture() again.
                it->second.texture->dispose();
                it->second = Entry{Texture::fromImage(image, _scale), order};
            }
        }
    }
    // Failed and ignored files count too; otherwise the total would not be reached and isLoading()
    // would stay true.
    ++_loading->done;
    // Exactly 1 only when every file is done; below 1 before.
    const double ratio = _loading->done >= _loading->total
                             ? 1.0
                             : std::min(double(_loading->done) / double(_loading->total), std::nextafter(1.0, 0.0));
    report(ratio);
}

// The callback may dispose the store or, at 1, start another load. It is therefore called through
// a copy, since dispose() destroys the one in _loading, and a finished load is cleared first,
// since loadQueue() refuses while one is set.
void AssetManager::report(double ratio)
{
    auto pin = lifeline().pin();
    std::function<void(double)> onProgress = _loading->onProgress;
    if (ratio >= 1.0) _loading.reset();
    if (onProgress) onProgress(ratio);
}

std::shared_ptr<Texture> AssetManager::getTexture(const std::string& name) const
{
    auto it = _textures.find(name);
    return it == _textures.end() ? nullptr : it->second.texture;
}

std::vector<std::string> AssetManager::getTextureNames(const std::string& prefix) const
{
    std::vector<std::string> names;
    // The map is sorted by bytes, so the names with this prefix lie side by side: the loop starts
    // at the first and stops at the first name without it.
    for (auto it = _textures.lower_bound(prefix); it != _textures.end() && it->first.starts_with(prefix); ++it)
        names.push_back(it->first);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
        // Names that differ only in case fall back to byte order, "Icon" before "icon", which
        // keeps the result the same on every call.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

std::vector<std::shared_ptr<Texture>> AssetManager::getTextures(const std::string& prefix) const
{
    std::vector<std::shared_ptr<Texture>> out;
    for (const auto& name : getTextureNames(prefix)) out.push_back(getTexture(name));
    return out;
}

void AssetManager::dispose()
{
    if (isDisposed()) return;
    // The workers skip what they have not started.
    *_abandoned = true;
    _loading.reset();
    _queue.clear();
    for (auto& [name, entry] : _textures) entry.texture->dispose();
    _textures.clear();
    Disposable::dispose();
}

} // namespace platform::display
