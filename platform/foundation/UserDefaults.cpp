/*
 * Implements a settings store with two layers: the application's values, loaded from a binary
 * property list at construction and rewritten after each change, and the device's values, taken
 * from the locale environment and read only when the application has no value for a key. Every
 * read goes through lookup, which tries the application's layer first. set and removeObject
 * persist while holding the store's recursive lock, and notify the key's observers only after
 * releasing it. makeStandard fills the device layer after the constructor has loaded the file.
 */
#include "platform/foundation/UserDefaults.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/Utf8.h"

namespace foundation {
namespace fs = std::filesystem;
namespace {

// The device's preferred languages, as the desktop's locale names them ("de_CH.UTF-8" → "de-CH").
std::optional<PropertyValue> deviceLanguagesFromEnvironment() {
    // Only the first variable that is set and names a real locale counts, cut at ":", "." or "@":
    // LANGUAGE="de_CH:fr" gives ["de-CH"]. A C or POSIX value moves on to the next variable, and
    // with none left the result is ["en"], so this never returns none.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string text = value;
        text = text.substr(0, text.find_first_of(":.@"));
        if (text.empty() || text == "C" || text == "POSIX") continue;
        for (auto& c : text)
            if (c == '_') c = '-';
        return PropertyValue(PropertyArray{PropertyValue(text)});
    }
    return PropertyValue(PropertyArray{PropertyValue("en")});
}

// The device's region format, as the desktop's locale for numbers names it ("de_CH.UTF-8" →
// "de_CH"): LC_ALL, else LC_NUMERIC, else LANG, the first that is set deciding, as the C library
// does. None for the C and POSIX locales.
std::optional<PropertyValue> deviceRegionFormatFromEnvironment() {
    // Here a C or POSIX value ends the search instead of falling through, since the first set
    // variable decides: "de_CH.UTF-8" gives "de_CH", "C.UTF-8" gives none.
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string text = value;
        text = text.substr(0, text.find_first_of(".@"));
        if (text.empty() || text == "C" || text == "POSIX") return std::nullopt;
        return PropertyValue(text);
    }
    return std::nullopt;
}

// Device values are set after the constructor's load, so they are never read from or written to
// the file.
std::shared_ptr<UserDefaults> makeStandard(fs::path file) {
    auto defaults = std::make_shared<UserDefaults>(std::move(file));
    defaults->setDeviceValue("AppleLanguages", deviceLanguagesFromEnvironment());
    defaults->setDeviceValue("AppleLocale", deviceRegionFormatFromEnvironment());
    return defaults;
}

SharedInstance<UserDefaults> standardDefaults([] { return makeStandard(dataDirectory() / "settings.plist"); });

// The phone's reading of a text as a number: leading blanks, then the longest numeric prefix.
double leadingNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

UserDefaults& UserDefaults::standard() { return standardDefaults.get(); }

void UserDefaults::resetStandard(fs::path file) { standardDefaults.replace(makeStandard(std::move(file))); }

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) { load(); }

// An empty path keeps the store in memory. Leftover temporaries go before the file is read, and a
// failed existence check counts as no file, so the store starts empty and the first change creates
// it.
void UserDefaults::load() {
    if (file_.empty()) return;
    removeLeftoverTemporaries(file_);
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    auto bytes = readFile(file_);
    std::optional<PropertyDictionary> parsed;
    if (bytes) parsed = readPropertyList(*bytes);
    if (parsed) {
        app_ = std::move(*parsed);
        return;
    }
    // Never overwrite what we cannot read: keep it aside for a person to look at, start empty.
    fs::path aside = file_;
    // The aside name is the path plus ".unreadable-" and the whole seconds since 1970, so files
    // set aside in different seconds get different names.
    aside += ".unreadable-" + std::to_string(static_cast<long long>(Date::now().timeIntervalSince1970));
    fs::rename(file_, aside, ec);
    if (!ec) {
        loadError_ = "The settings file " + file_.string() + " could not be read; it was kept as " + aside.string() +
                     " and the settings start empty.";
    } else {
        // Left in place, so saving over it would destroy it: this run keeps its settings in memory.
        saves_ = false;
        loadError_ = "The settings file " + file_.string() + " could not be read, nor set aside (" + ec.message() +
                     "); it is left as it is, and the settings start empty and are kept in memory only.";
    }
    std::cerr << "vantelo: " << *loadError_ << '\n';
    log("❌ " + *loadError_);
}

// An application value hides a device value under the same key. mutex_ is recursive because set
// and removeObject call this while already holding it.
std::optional<PropertyValue> UserDefaults::lookup(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (auto it = app_.find(key); it != app_.end()) return it->second;
    if (auto it = device_.find(key); it != device_.end()) return it->second;
    return std::nullopt;
}

std::optional<PropertyValue> UserDefaults::object(const std::string& key) const { return lookup(key); }

// Integers and doubles become text (42 gives "42"); a bool, date or array reads as none.
std::optional<std::string> UserDefaults::string(const std::string& key) const {
    auto value = lookup(key);
    if (!value) return std::nullopt;
    if (auto* s = value->get<std::string>()) return *s;
    if (auto* i = value->get<std::int64_t>()) return std::to_string(*i);
    if (auto* d = value->get<double>()) return describe(*d);
    return std::nullopt;
}

// One element that is not a text makes the whole array read as none; an empty array gives an empty
// list.
std::optional<std::vector<std::string>> UserDefaults::stringArray(const std::string& key) const {
    auto value = lookup(key);
    if (!value) return std::nullopt;
    auto* array = value->get<PropertyArray>();
    if (!array) return std::nullopt;
    std::vector<std::string> texts;
    for (auto& item : *array) {
        auto* s = item.get<std::string>();
        if (!s) return std::nullopt;
        texts.push_back(*s);
    }
    return texts;
}

std::optional<Date> UserDefaults::date(const std::string& key) const {
    auto value = lookup(key);
    if (!value) return std::nullopt;
    if (auto* d = value->get<Date>()) return *d;
    return std::nullopt;
}

// A double is truncated toward zero (3.9 gives 3, -3.9 gives -3), and a text goes through
// leadingNumber, so " 42.7kg" gives 42. Dates and arrays read 0.
std::int64_t UserDefaults::integer(const std::string& key) const {
    auto value = lookup(key);
    if (!value) return 0;
    if (auto* i = value->get<std::int64_t>()) return *i;
    if (auto* b = value->get<bool>()) return *b ? 1 : 0;
    double d = 0;
    if (auto* real = value->get<double>()) d = *real;
    else if (auto* s = value->get<std::string>()) d = leadingNumber(*s);
    else return 0;
    // Out-of-range and NaN values have no integer; read them as absent rather than overflow.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return 0;
    // 9.2e18 lies just below the int64 limit of about 9.223e18, so every value reaching the cast
    // fits.
    return static_cast<std::int64_t>(d);
}

// No range check is needed here, since every int64 and bool has a double; "1e3" reads 1000 and
// "abc" reads 0.
double UserDefaults::doubleValue(const std::string& key) const {
    auto value = lookup(key);
    if (!value) return 0;
    if (auto* d = value->get<double>()) return *d;
    if (auto* i = value->get<std::int64_t>()) return static_cast<double>(*i);
    if (auto* b = value->get<bool>()) return *b ? 1 : 0;
    if (auto* s = value->get<std::string>()) return leadingNumber(*s);
    return 0;
}

bool UserDefaults::boolValue(const std::string& key) const {
    auto value = lookup(key);
    if (!value) return false;
    if (auto* b = value->get<bool>()) return *b;
    if (auto* i = value->get<std::int64_t>()) return *i != 0;
    if (auto* d = value->get<double>()) return *d != 0;
    if (auto* s = value->get<std::string>()) {
        // "YES", "true" or a non-zero number, as the phone reads a text as a flag.
        auto start = s->find_first_not_of(" \t");
        if (start == std::string::npos) return false;
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>((*s)[start])));
        // Only the first non-blank character is checked, ignoring case: "yes", "True" and "t" are
        // true. "no" falls to leadingNumber and is false, while " 2" is true.
        if (c == 'y' || c == 't') return true;
        return leadingNumber(*s) != 0;
    }
    return false;
}

void UserDefaults::set(const std::string& key, PropertyValue value) {
    std::optional<PropertyValue> old;
    {
        std::lock_guard lock(mutex_);
        // Saved, such a value would come back changed, or make the whole file unreadable at the
        // next start: it is refused, and the key keeps what it held.
        if (auto problem = unstorable(key, value)) {
            auto message = "The setting \"" + repairedUtf8(key) + "\" is not saved: " + *problem +
                           "; it keeps its previous value.";
            std::cerr << "vantelo: " << message << '\n';
            log("❌ " + message);
            return;
        }
        // old comes from lookup, so when only the device holds the key, observers get the device's
        // value as the old one.
        old = lookup(key);
        app_[key] = value;
        dirty_ = true;
        // A failed write leaves dirty_ set, so the value lives on in memory and the next change or
        // synchronize writes the whole domain again.
        persistLocked();
    }
    // Observers run after mutex_ is released; a refused value returned earlier and notifies
    // nobody.
    notify(key, old, value);
}

// Wrapping key and value in a one-entry dictionary makes the key itself subject to the storable
// check.
std::optional<std::string> UserDefaults::unstorable(const std::string& key, const PropertyValue& value) const {
    PropertyDictionary entry{{key, value}};
    if (!isStorable(PropertyValue(entry)))
        return "it holds a text that is not UTF-8 or has a NUL character, or nests too deep";
    if (file_.empty()) return std::nullopt;
    // The size check serializes a full copy of the domain with the new value in place. An
    // in-memory store skips it.
    auto all = app_;
    all[key] = value;
    // ">> 20" turns bytes into whole MiB: a limit of 4 << 20 bytes reads as 4.
    if (writePropertyListBinary(all).size() > maximumPropertyListSize)
        return "the settings would outgrow the " + std::to_string(maximumPropertyListSize >> 20) + " MiB they may fill";
    return std::nullopt;
}

void UserDefaults::setStringArray(const std::string& key, const std::vector<std::string>& value) {
    PropertyArray array;
    for (auto& s : value) array.emplace_back(s);
    set(key, PropertyValue(std::move(array)));
}

void UserDefaults::removeObject(const std::string& key) {
    std::optional<PropertyValue> old, now;
    {
        std::lock_guard lock(mutex_);
        // Only the application's value can be removed. A key held by the device alone, or by
        // nobody, returns here with no write and no notification.
        if (app_.find(key) == app_.end()) return;
        old = lookup(key);
        app_.erase(key);
        dirty_ = true;
        persistLocked();
        // Read after the erase, so a device value under the same key shows through: removing the
        // app's "AppleLanguages" reports the device's list as the new value.
        now = lookup(key);
    }
    notify(key, old, now);
}

// True without writing when nothing changed or the store has no file.
bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return persistLocked();
}

bool UserDefaults::persistLocked() {
    if (!dirty_ || file_.empty()) return true;
    if (!saves_) return false;
    std::error_code error;
    if (!writeFileAtomically(file_, writePropertyListBinary(app_), error)) {
        // The folder is often the one the log lives in, so standard error is where this is seen.
        // Every change tries again; saying so at each one would bury everything else.
        if (!writeFailureReported_) {
            // The flag is never cleared, so only the first failing write of this store is
            // reported.
            writeFailureReported_ = true;
            auto message = "The settings cannot be saved in " + file_.parent_path().string() + " (" +
                           error.message() + "); they are kept in memory while the program runs.";
            // Standard error is skipped when isDataDirectoryUnusable() holds; the log entry is
            // written either way.
            if (!isDataDirectoryUnusable()) std::cerr << "vantelo: " << message << '\n';
            log("❌ " + message);
        }
        return false;
    }
    dirty_ = false;
    return true;
}

// Neither persists nor notifies observers.
void UserDefaults::setDeviceValue(const std::string& key, std::optional<PropertyValue> value) {
    std::lock_guard lock(mutex_);
    if (value) device_[key] = std::move(*value);
    else device_.erase(key);
}

bool UserDefaults::hasApplicationValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return app_.count(key) != 0;
}

// Application values overwrite device values, so each key shows what lookup would return.
std::map<std::string, PropertyValue> UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    auto all = device_;
    for (auto& [key, value] : app_) all[key] = value;
    return all;
}

UserDefaults::Observation UserDefaults::observe(const std::string& key, Observer observer) {
    std::lock_guard lock(observersMutex_);
    auto& list = observers_[key];
    // A key's list is made on its first observer and kept for the store's life, which notify
    // relies on.
    if (!list) list = std::make_unique<KeyObservers>();
    return list->add(std::move(observer));
}

void UserDefaults::notify(const std::string& key, const std::optional<PropertyValue>& oldValue,
                          const std::optional<PropertyValue>& newValue) {
    KeyObservers* list = nullptr;
    {
        std::lock_guard lock(observersMutex_);
        auto it = observers_.find(key);
        if (it == observers_.end()) return;
        list = it->second.get();  // lists are never removed, so the pointer stays valid
    }
    // Called outside observersMutex_, so an observer may itself call observe without blocking on
    // that lock.
    list->notify(oldValue, newValue);
}

}  // namespace foundation
