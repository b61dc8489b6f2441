#pragma once
// Property-list values and the XML property-list file format (through libplist), used for the
// settings file and for web archives.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Date.h"

namespace foundation {

struct PropertyValue;
using PropertyArray = std::vector<PropertyValue>;
using PropertyDictionary = std::map<std::string, PropertyValue>;
using Data = std::vector<std::uint8_t>;

struct PropertyValue {
    using Variant =
        std::variant<bool, std::int64_t, double, std::string, Date, Data, PropertyArray, PropertyDictionary>;
    Variant value;

    PropertyValue() : value(false) {}
    template <typename T>
        requires std::is_constructible_v<Variant, T&&> && (!std::is_same_v<std::decay_t<T>, const char*>)
    PropertyValue(T&& v) : value(std::forward<T>(v)) {}
    PropertyValue(const char* s) : value(std::string(s)) {}
    PropertyValue(int v) : value(static_cast<std::int64_t>(v)) {}

    template <typename T> bool is() const { return std::holds_alternative<T>(value); }
    template <typename T> const T* get() const { return std::get_if<T>(&value); }
    bool operator==(const PropertyValue&) const = default;
};

// Serialises a dictionary as an XML property list.
std::string writePropertyListXml(const PropertyDictionary& root);
// Parses XML or binary property lists; nullopt when the text is not a property list whose root
// is a dictionary.
std::optional<PropertyDictionary> readPropertyList(const std::string& bytes);
std::optional<PropertyValue> readPropertyListValue(const std::string& bytes);
std::string writePropertyListXml(const PropertyValue& root);

}  // namespace foundation
