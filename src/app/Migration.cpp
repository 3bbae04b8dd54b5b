/*
 * Works through a queue of leftover paths, one asynchronous delete at a time. migrate() fills the
 * queue and calls next(), which starts a delete and returns; its end calls deleted(), which frees
 * the operation and calls next() again. When the queue is empty, next() sends "complete". A failed
 * delete takes the same path as a successful one, so leftovers cannot stop the start.
 */
#include "app/Migration.h"

#include "application/core/Application.h"
#include "application/core/Preferences.h"
#include "application/device/Device.h"
#include "platform/file/FileOperation.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"

#include <exception>
#include <utility>

namespace app {

namespace fs = platform::file;

Migration::Migration()
{
    if (auto* application = application::core::Application::instance()) {
        _device = application->device();
        _preferences = application->preferences();
    }
}

Migration::Migration(const application::device::Device& device, application::core::Preferences& preferences)
    : _device(&device), _preferences(&preferences)
{
}

Migration::~Migration()
{
    if (_operation) _operation->dispose();
}

void Migration::migrate()
{
    if (isDisposed() || _migrated) return;
    _migrated = true;
    // Taken before next(), which may send "complete" inside this call, when a listener may let go
    // of this object.
    auto pin = lifeline().pin();
    if (_device && !_device->storageDirectory.empty()) {
        const std::string& storage = _device->storageDirectory;
        if (_device->isAndroid()) {
            _rmStack.push_back(fs::resolve(storage, DIRECTORY_BUILD));
            _rmStack.push_back(fs::resolve(storage, DIRECTORY_TEMP));
        }
        const std::string init = fs::resolve(storage, FILE_INIT);
        if (fs::exists(init)) {
            _rmStack.push_back(init);
            // Settings of that older installation do not carry over. A file
            // that cannot be removed is reported; the start goes on.
            if (_preferences && !_preferences->remove()) {
                if (auto* application = application::core::Application::instance())
                    application->log("The old preferences could not be removed: " + _preferences->lastError().text);
            }
        }
    }
    next();
}

void Migration::next()
{
    // The loop goes round only for entries that are missing or whose delete throws at the start.
    // With "build" missing and "temp" present, it skips the first, starts the second and returns;
    // deleted() later resumes with "init.xml".
    while (!isDisposed() && !_rmStack.empty()) {
        const std::string entry = _rmStack.front();
        _rmStack.pop_front();
        if (!fs::exists(entry)) continue;
        _workItem = entry;
        auto operation = std::make_shared<fs::DeleteOperation>(entry, fs::isDirectory(entry));
        _operation = operation;
        // Done or failed, the next entry follows: what cannot go stays.
        auto onEnd = platform::guarded(*this, [this](platform::Event&) { deleted(); });
        // Attached before start(), so an immediate end is not missed.
        _operationSubscriptions.listen(*operation, fs::FileOperation::EVENT_COMPLETE, onEnd);
        _operationSubscriptions.listen(*operation, fs::FileOperation::EVENT_ERROR, onEnd);
        try {
            operation->start();
            return;
        } catch (const std::exception&) {
            _operationSubscriptions.clear();
            operation->dispose();
            _operation.reset();
            _workItem.clear();
        }
    }
    if (isDisposed()) return;
    dispatchEventWith(EVENT_COMPLETE);
}

void Migration::deleted()
{
    _operationSubscriptions.clear();
    // The member is emptied before the operation is disposed, and both happen before next() stores
    // a new one there.
    if (auto operation = std::exchange(_operation, nullptr)) operation->dispose();
    _workItem.clear();
    next();
}

void Migration::dispose()
{
    if (isDisposed()) return;
    _operationSubscriptions.clear();
    if (auto operation = std::exchange(_operation, nullptr)) operation->dispose();
    // With the queue empty and the object disposed, next() neither starts another delete nor sends
    // "complete".
    _rmStack.clear();
    _workItem.clear();
    platform::EventDispatcher::dispose();
}

} // namespace app
