/*
 * Owns the app's storage folders, catalogue record, texts and restriction, and runs the
 * asynchronous load and clear sequences over them. load() empties "temp", then reads the
 * catalogue; a broken one goes through clearStorage() before the end is announced. Both folders
 * are cleared through clearDirectory() and onDeleted(), each with its own Clearing slot that holds
 * the running delete and its waiters. Failures meet in fail(), which stops the load notice and
 * sends the error event. After dispose() the parts are gone, and the lookups answer with
 * fallbacks.
 */
#include "app/KolApp.h"

#include "app/tolvo/Tolvo.h"

#include "application/core/Application.h"
#include "application/core/Configuration.h"
#include "application/core/Preferences.h"
#include "application/device/Device.h"
#include "application/update/Updater.h"
#include "model/ModelParser.h"
#include "model/resources/ModelResources.h"
#include "platform/runtime/Runtime.h"
#include "platform/file/FileOperation.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"

#include <map>
#include <stdexcept>
#include <utility>

namespace app {

namespace fs = platform::file;

KolApp* KolApp::_instance = nullptr;

namespace {

// The factory sits in a function-local static, built at first use, so it can be set before an app
// object exists and is shared by later ones. It is empty until setUpdateCheckers() is called.
KolApp::UpdateCheckerFactory& updateCheckers()
{
    static KolApp::UpdateCheckerFactory factory;
    return factory;
}

} // namespace

namespace {

// Checks device, preferences and configuration together, so the default constructor can
// dereference all three.
application::core::Application& requireApplication()
{
    auto* application = application::core::Application::instance();
    if (!application || !application->device() || !application->preferences() || !application->configuration()) {
        throw std::logic_error("Application does not exist");
    }
    return *application;
}

void refuseSecond(const KolApp* existing)
{
    if (existing) throw std::logic_error("SINGLETON");
}

} // namespace

KolApp* KolApp::instance()
{
    return _instance;
}

// The comma expression puts the singleton check ahead of the device lookup in the first argument,
// before the other constructor is entered.
KolApp::KolApp()
    : KolApp((refuseSecond(_instance), *requireApplication().device()), *requireApplication().preferences(),
             requireApplication().configuration()->appVersion)
{
}

KolApp::KolApp(const application::device::Device& device, application::core::Preferences& preferences,
               application::core::Version appVersion)
    : _preferences(&preferences), _systemLanguage(device.systemLanguage)
{
    // Repeated here because this constructor can also be called directly. It must precede the
    // assignment, or a refused second object would replace the existing instance.
    refuseSecond(_instance);
    _instance = this;

    // The language is asked at every lookup; once the object is gone the
    // device's language stands.
    _resources = std::make_shared<Resources>([life = lifeline(), this, system = _systemLanguage] {
        if (life.alive()) return getLanguage();
        return getAlpha3SystemLanguage(system);
    });

    // The order from here on matters: prepareStorage() derives both folders from the base, and the
    // build record and the parser then need _directoryBuild.
    _directoryBase = device.isAndroid() ? device.publicDirectory : device.storageDirectory;
    prepareStorage(device);

    // The manifest lies in the base folder beside "build", not inside it, so deleting "build"
    // leaves it in place; clearStorage() removes it separately.
    _build = std::make_shared<model::build::BuildInstallation>(
        fs::resolve(_directoryBase, model::build::BuildInstallation::FILE_NAME), _directoryBuild, appVersion);
    model::ModelParser::setBase(_directoryBuild);
}

KolApp::~KolApp()
{
    cancelLoadTimer();
    // Covers an object destroyed without dispose(); after dispose() both slots are already empty.
    for (auto* slot : {&_clearingBuild, &_clearingTemp}) {
        if (*slot && (*slot)->operation) (*slot)->operation->dispose();
    }
    // A disposed object may still be held while a new one is in use, so only the current instance
    // clears the pointer.
    if (_instance == this) _instance = nullptr;
}

void KolApp::prepareStorage(const application::device::Device& device)
{
    _directoryBuild = fs::resolve(_directoryBase, DIRECTORY_BUILD);
    _directoryTemp = fs::resolve(_directoryBase, DIRECTORY_TEMP);
    // Failures here are not fatal: the clear operations report them later.
    // The base folder comes first, so the marker is there from the first run.
    (void)fs::makeDirectories(_directoryBase);
    if (device.isAndroid()) {
        const std::string marker = fs::resolve(_directoryBase, FILE_NOMEDIA);
        if (!fs::exists(marker)) (void)fs::createEmpty(marker);
    }
    if (!fs::exists(_directoryBuild)) (void)fs::makeDirectories(_directoryBuild);
    if (!fs::exists(_directoryTemp)) (void)fs::makeDirectories(_directoryTemp);
}

std::string KolApp::getAlpha3SystemLanguage(const std::string& deviceLanguage)
{
    static const std::map<std::string, std::string, std::less<>> codes = {
        {"cs", "ces"}, {"da", "dan"}, {"de", "deu"}, {"en", "eng"},   {"es", "spa"},   {"fi", "fin"},
        {"fr", "fra"}, {"hu", "hun"}, {"it", "ita"}, {"ja", "jpn"},   {"ko", "kor"},   {"nl", "nld"},
        {"no", "nor"}, {"pl", "pol"}, {"pt", "por"}, {"ru", "rus"},   {"sv", "swe"},   {"tr", "tur"},
        {"zh-CN", "zho"}, {"zh-TW", "zho"},
    };
    // There is no fallback from a regional code to its base language: "de" gives "deu", but
    // "de-AT" gives "eng".
    auto it = codes.find(deviceLanguage);
    return it == codes.end() ? "eng" : it->second;
}

std::string KolApp::getAlpha3SystemLanguage()
{
    auto* application = application::core::Application::instance();
    if (application && application->device()) return getAlpha3SystemLanguage(application->device()->systemLanguage);
    if (platform::Runtime::hasCurrent()) return getAlpha3SystemLanguage(platform::Runtime::current().systemLanguage());
    return "eng";
}

std::optional<std::string> KolApp::contentRestriction() const
{
    if (!_preferences) return std::nullopt;
    return _preferences->get(PREFERENCE_RESTRICTION);
}

void KolApp::setContentRestriction(const std::optional<std::string>& restriction)
{
    // None and an empty string are different values here: going from none to "" is stored and
    // announced. After dispose() the call does nothing.
    if (!_preferences || contentRestriction() == restriction) return;
    if (restriction) {
        _preferences->set(PREFERENCE_RESTRICTION, *restriction);
    } else {
        _preferences->unset(PREFERENCE_RESTRICTION);
    }
    // The restriction holds for this run even when the file cannot be written.
    (void)_preferences->store();
    dispatchEventWith(EVENT_CONTENT_RESTRICTION_CHANGE);
}

void KolApp::setHasUpdate(bool hasUpdate)
{
    if (_hasUpdates == hasUpdate) return;
    // The flag changes before the event goes out, so a listener that asks hasUpdate() reads the
    // new value. Turning it off is silent.
    _hasUpdates = hasUpdate;
    if (hasUpdate && hasEventListener(EVENT_UPDATE)) dispatchEventWith(EVENT_UPDATE);
}

std::optional<std::string> KolApp::resolveRelativeFile(const std::string& path) const
{
    // The second test covers the time after dispose(), when the build directory is empty.
    if (path.empty() || _directoryBuild.empty()) return std::nullopt;
    return fs::resolveInside(_directoryBuild, path);
}

void KolApp::setUpdateCheckers(UpdateCheckerFactory factory)
{
    updateCheckers() = std::move(factory);
}

std::shared_ptr<application::update::Updater> KolApp::getUpdater(bool ignoreRemindIntervals) const
{
    auto updater = std::make_shared<application::update::Updater>();
    if (const auto& factory = updateCheckers()) {
        for (const auto& checker : factory(ignoreRemindIntervals)) updater->add(checker);
    }
    return updater;
}

std::string KolApp::getLanguage() const
{
    // An empty language in the record counts as not set. The record itself is missing until the
    // constructor has made it and again after dispose().
    if (_build && _build->language && !_build->language->empty()) return *_build->language;
    return getAlpha3SystemLanguage(_systemLanguage);
}

std::optional<std::string> KolApp::getGlobalText(const std::string& key, bool nullIfMissing,
                                                 const std::optional<std::string>& language) const
{
    // With the texts gone after dispose(), the key itself stands in for its text unless the caller
    // asked for none.
    if (!_resources) return nullIfMissing ? std::nullopt : std::optional<std::string>(key);
    return _resources->getTranslation(key, nullIfMissing, language);
}

// --- load ---------------------------------------------------------------

void KolApp::load()
{
    if (isDisposed()) return;
    clearTemp(platform::guarded(*this, [this] { onTempCleared(); }));
}

void KolApp::onTempCleared()
{
    _build->load();
    if (_build->isValid()) {
        auto parsed = model::ModelParser::parseFile(_build->getStartupFile());
        // The cast gives null both for a failed parse and for a model of another type, so either
        // case ends in the cleanup below.
        auto model = std::dynamic_pointer_cast<model::resources::ModelResources>(parsed);
        if (model && model->valid()) {
            // The texts are taken over before the event, so its listeners already find them.
            _resources->applyFromModel(model);
            dispatchEventWith(EVENT_LOAD_BUILD);
            return;
        }
    }
    cleanUpBrokenBuild();
}

// Wipes the catalogue and still ends the load with "e-l-b", now without a valid build. The notice
// appears only for a slow delete: one taking 1500 ms sends just "e-l-b", one taking 3000 ms sends
// "e-l-c" at about 2000 ms and "e-l-b" at the end.
void KolApp::cleanUpBrokenBuild()
{
    auto& scheduler = platform::Scheduler::current();
    const auto notice = scheduler.setTimeout(LOAD_CLEANUP_NOTICE_MS, platform::guarded(*this, [this] {
        _loadTimer.release();
        dispatchEventWith(EVENT_LOAD_CLEANUP);
    }));
    // The timer must be in place before clearStorage(), which can finish or fail inside the call
    // and then has to find it to cancel it.
    _loadTimer = platform::TimerHandle(scheduler, notice);
    clearStorage(platform::guarded(*this, [this] {
        cancelLoadTimer();
        dispatchEventWith(EVENT_LOAD_BUILD);
    }));
}

void KolApp::cancelLoadTimer()
{
    _loadTimer.cancel();
}

// --- clearing -----------------------------------------------------------

void KolApp::clearAll(Callback callback)
{
    // The lambda is mutable so that it can move the callback on. If clearing the storage fails, it
    // is not run and "temp" stays untouched.
    clearStorage(platform::guarded(*this, [this, callback = std::move(callback)]() mutable {
        clearTemp(std::move(callback));
    }));
}

void KolApp::clearStorage(Callback callback)
{
    if (isDisposed()) return;
    // The manifest goes first. If it cannot be removed, the folder is left alone, so the record
    // does not outlive the files it describes.
    if (!_build->remove()) {
        fail();
        return;
    }
    clearDirectory(_directoryBuild, _clearingBuild, std::move(callback));
}

void KolApp::clearTemp(Callback callback)
{
    if (isDisposed()) return;
    clearDirectory(_directoryTemp, _clearingTemp, std::move(callback));
}

void KolApp::setTolvo(std::shared_ptr<tolvo::Tolvo> tolvo)
{
    // Setting the same object again must not dispose it, as it stays in use. Passing null drops
    // the current one.
    if (tolvo == _tolvo) return;
    if (_tolvo) _tolvo->dispose();
    _tolvo = std::move(tolvo);
}

void KolApp::setNotepad(std::shared_ptr<Notepad> notepad)
{
    if (notepad == _notepad) return;
    if (_notepad) _notepad->dispose();
    _notepad = std::move(notepad);
}

bool KolApp::hasPendingOperations() const
{
    // Inside a clear callback that folder's slot is already free, so the finished delete no longer
    // counts.
    return (_clearingBuild && _clearingBuild->operation) || (_clearingTemp && _clearingTemp->operation);
}

void KolApp::clearDirectory(const std::string& directory, std::unique_ptr<Clearing>& slot, Callback callback)
{
    // A delete still running on this directory gives way to this one; whoever
    // waited for it is answered when this one ends.
    if (!slot) slot = std::make_unique<Clearing>();
    // Example: clearTemp(A) is running when clearTemp(B) arrives. A's delete is dropped, a new one
    // starts, and its end answers A, then B. The subscriptions go first, so the dropped delete
    // cannot reach onDeleted().
    if (slot->operation) {
        slot->subscriptions.clear();
        slot->operation->dispose();
        slot->operation.reset();
    }
    // Empty callbacks are not queued, because calling an empty std::function throws.
    if (callback) slot->waiters.push_back(std::move(callback));

    // A missing folder takes the same ending as a finished delete, inside this call: it is made
    // and the waiters are answered.
    if (!fs::exists(directory)) {
        onDeleted(directory, slot, true);
        return;
    }
    auto operation = std::make_shared<fs::DeleteOperation>(directory, fs::isDirectory(directory));
    slot->operation = operation;
    // Both listeners are attached before start(), so even an immediate end is noticed. The slot
    // can be captured by reference because it is a member of this object, not a local.
    slot->subscriptions.listen(*operation, fs::FileOperation::EVENT_COMPLETE,
                               platform::guarded(*this, [this, directory, &slot](platform::Event&) {
                                   onDeleted(directory, slot, true);
                               }));
    slot->subscriptions.listen(*operation, fs::FileOperation::EVENT_ERROR,
                               platform::guarded(*this, [this, directory, &slot](platform::Event&) {
                                   onDeleted(directory, slot, false);
                               }));
    operation->start();
}

void KolApp::onDeleted(const std::string& directory, std::unique_ptr<Clearing>& slot, bool deleted)
{
    // The slot is free before anyone is answered, so an answer may start a new clear.
    std::unique_ptr<Clearing> ended = std::move(slot);
    // An empty slot means this clear has already been ended.
    if (!ended) return;
    ended->subscriptions.clear();
    if (ended->operation) ended->operation->dispose();

    // The folder is made again only after a successful delete. On failure the waiters are dropped
    // with the local object, and the error event is the sole answer.
    if (!deleted || !fs::makeDirectories(directory).ok()) {
        fail();
        return;
    }
    for (auto& waiter : ended->waiters) {
        // A waiter may dispose this object; those after it are then not called. The list belongs
        // to the local object, so a clear started by a waiter cannot alter it during the loop.
        if (isDisposed()) return;
        waiter();
    }
}

void KolApp::fail()
{
    // The load sequence ends with the error: no loader notice follows it.
    cancelLoadTimer();
    dispatchEventWith(EVENT_ERROR);
}

// --- life cycle ---------------------------------------------------------

void KolApp::dispose()
{
    if (isDisposed()) return;
    cancelLoadTimer();
    for (auto* slot : {&_clearingBuild, &_clearingTemp}) {
        if (!*slot) continue;
        (*slot)->subscriptions.clear();
        if ((*slot)->operation) (*slot)->operation->dispose();
        slot->reset();
    }
    // From here resolveRelativeFile() gives none. The base directory stays readable.
    _directoryBuild.clear();
    _directoryTemp.clear();
    _build.reset();
    if (_notepad) _notepad->dispose();
    _notepad.reset();
    if (_tolvo) _tolvo->dispose();
    _tolvo.reset();
    if (_resources) _resources->dispose();
    _resources.reset();
    _preferences = nullptr;
    // Frees the place for a new app object even while someone still holds this one.
    if (_instance == this) _instance = nullptr;
    platform::EventDispatcher::dispose();
}

} // namespace app
