#include "platform/display/AssetManager.h"

#include "platform/display/Texture.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace platform::display {

// The way back from the worker threads. Results are posted to an object of
// the UI thread; once the store is disposed that object is gone, and with it
// every result still in flight (Qt drops events posted to a deleted object).
struct AssetManager::Channel {
    QMutex mutex;
    QObject* inbox = nullptr; // guarded by mutex; lives on the UI thread
    AssetManager* owner = nullptr; // touched on the UI thread only
    std::atomic<bool> closed{false};

    template <class F>
    void post(F fn)
    {
        QMutexLocker lock(&mutex);
        if (inbox) QMetaObject::invokeMethod(inbox, std::move(fn), Qt::QueuedConnection);
    }
};

namespace {

bool isImageSuffix(const QString& suffix)
{
    static const QList<QByteArray> supported = QImageReader::supportedImageFormats();
    static const char* wanted[] = {"png", "jpg", "jpeg", "gif", "bmp", "webp"};
    const QByteArray s = suffix.toLower().toLatin1();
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
        paths.sort();
        for (const auto& path : paths) out.emplace_back(QFileInfo(path).completeBaseName().toStdString(), path);
    }
    return out;
}

QImage decode(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        qWarning("Asset image not decoded: %s (%s)", qPrintable(path), qPrintable(reader.errorString()));
        return {};
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

AssetManager::AssetManager(double scale) : _scale(scale), _channel(std::make_shared<Channel>())
{
    _channel->inbox = new QObject();
    _channel->owner = this;
    // Asks the image plugins once on the UI thread, before any worker does.
    isImageSuffix(QStringLiteral("png"));
}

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
    const std::vector<std::string> folders = std::exchange(_queue, {});
    const std::uint64_t id = _loading->id;
    // Only plain data goes to the workers; the UI side stays on the UI thread.
    QThreadPool::globalInstance()->start([channel = _channel, folders, id] {
        if (channel->closed) return;
        auto files = listImages(folders);
        channel->post([channel, id, files = std::move(files)]() mutable {
            if (AssetManager* owner = channel->owner) owner->onListed(id, std::move(files));
        });
    });
}

void AssetManager::onListed(std::uint64_t loadId, std::vector<std::pair<std::string, QString>> files)
{
    if (!_loading || _loading->id != loadId) return;
    _loading->total = files.size();
    _loading->orderBase = _nextOrder;
    _nextOrder += files.size();
    if (files.empty()) {
        report(1.0);
        return;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        QThreadPool::globalInstance()->start(
            [channel = _channel, loadId, i, name = files[i].first, path = files[i].second] {
                if (channel->closed) return;
                QImage image = decode(path);
                channel->post([channel, loadId, i, name, image = std::move(image)] {
                    if (AssetManager* owner = channel->owner) owner->onDecoded(loadId, i, name, image);
                });
            });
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
            if (it->second.order < order) {
                it->second.texture->dispose();
                it->second = Entry{Texture::fromImage(image, _scale), order};
            }
        }
    }
    ++_loading->done;
    // Exactly 1 only when every file is done; below 1 before.
    const double ratio = _loading->done >= _loading->total
                             ? 1.0
                             : std::min(double(_loading->done) / double(_loading->total), std::nextafter(1.0, 0.0));
    report(ratio);
}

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
    for (auto it = _textures.lower_bound(prefix); it != _textures.end() && it->first.starts_with(prefix); ++it)
        names.push_back(it->first);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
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
    _channel->closed = true;
    _channel->owner = nullptr;
    QObject* inbox = nullptr;
    {
        QMutexLocker lock(&_channel->mutex);
        inbox = std::exchange(_channel->inbox, nullptr);
    }
    delete inbox;
    _loading.reset();
    _queue.clear();
    for (auto& [name, entry] : _textures) entry.texture->dispose();
    _textures.clear();
    Disposable::dispose();
}

} // namespace platform::display
