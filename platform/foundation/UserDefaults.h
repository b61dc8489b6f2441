#pragma once
// The settings store. The application's domain is persisted as a binary property-list file,
// rewritten atomically and durably (temporary file synced, then renamed) after every change, so a
// crash or a power cut never leaves a torn or stale file; temporary files left by a write killed
// half-way are removed at start. A store that cannot write says so once on standard error and
// keeps its values in memory. Behind it lies the device's domain (read-only to the app, e.g. "AppleLanguages").
// Getters follow the platform: absent numbers read 0, absent bools false, absent texts none.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/ObserverList.h"
#include "platform/foundation/PropertyList.h"

namespace foundation {

class UserDefaults {
public:
    // The standard store, in the data folder ("settings.plist").
    static UserDefaults& standard();

    // A store persisted at `file`; an empty path keeps it in memory only.
    explicit UserDefaults(std::filesystem::path file);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    std::optional<PropertyValue> object(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;
    std::optional<std::vector<std::string>> stringArray(const std::string& key) const;
    std::optional<Date> date(const std::string& key) const;
    std::int64_t integer(const std::string& key) const;
    double doubleValue(const std::string& key) const;
    bool boolValue(const std::string& key) const;

    void set(const std::string& key, PropertyValue value);
    void setString(const std::string& key, std::string value) { set(key, PropertyValue(std::move(value))); }
    void setInteger(const std::string& key, std::int64_t value) { set(key, PropertyValue(value)); }
    void setDouble(const std::string& key, double value) { set(key, PropertyValue(value)); }
    void setBool(const std::string& key, bool value) { set(key, PropertyValue(value)); }
    void setDate(const std::string& key, Date value) { set(key, PropertyValue(value)); }
    void setStringArray(const std::string& key, const std::vector<std::string>& value);
    void removeObject(const std::string& key);
    // Writes any unsaved change; false when the file could not be written (or is not written in
    // this run, because an unreadable file could not be set aside).
    bool synchronize();

    // The device's domain, read when the application's domain has no value for a key.
    void setDeviceValue(const std::string& key, std::optional<PropertyValue> value);
    bool hasApplicationValue(const std::string& key) const;

    // Per-key observation: called synchronously on the writing thread with the old and the new
    // value (none when absent), whoever writes the key.
    using Observer = std::function<void(const std::optional<PropertyValue>& oldValue,
                                        const std::optional<PropertyValue>& newValue)>;
    using Observation = foundation::Observation;
    [[nodiscard]] Observation observe(const std::string& key, Observer observer);

    const std::filesystem::path& file() const { return file_; }
    // What went wrong reading the file at start, if anything (the file was set aside, or if that
    // failed, left as it was while the store keeps to memory).
    const std::optional<std::string>& loadError() const { return loadError_; }
    std::map<std::string, PropertyValue> dictionaryRepresentation() const;

    // Replaces the standard store (the test environment points it at a temporary folder).
    static void resetStandard(std::filesystem::path file);

private:
    std::optional<PropertyValue> lookup(const std::string& key) const;
    // Why `value` cannot be saved under `key` as it is, if it cannot (called under the lock).
    std::optional<std::string> unstorable(const std::string& key, const PropertyValue& value) const;
    void load();
    bool persistLocked();
    void notify(const std::string& key, const std::optional<PropertyValue>& oldValue,
                const std::optional<PropertyValue>& newValue);

    std::filesystem::path file_;
    mutable std::recursive_mutex mutex_;
    PropertyDictionary app_;
    PropertyDictionary device_;
    bool dirty_ = false;
    bool saves_ = true;
    bool writeFailureReported_ = false;
    std::optional<std::string> loadError_;
    using KeyObservers = ObserverList<const std::optional<PropertyValue>&, const std::optional<PropertyValue>&>;
    mutable std::mutex observersMutex_;
    std::map<std::string, std::unique_ptr<KeyObservers>> observers_;
};

}  // namespace foundation
