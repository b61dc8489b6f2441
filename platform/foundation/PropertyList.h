#pragma once
// Property-list values and the property-list file formats (through libplist): binary for the
// settings file, as the phone keeps its own, and XML where a person reads the text.
//
// Reading is strict, because the bytes come from outside: a file holding a text or key with a
// NUL character or invalid UTF-8, a date that is not a number or lies outside the storable range,
// a unique-identifier value, nesting deeper than 64 levels or a file over 1 MiB is not a property
// list we accept.
// Dates are stored to the microsecond within 1932-12-13T20:45:52Z … 2069-01-19T03:14:07Z
// (32-bit seconds around 2001, libplist's limit); writing clamps a date into that range (one that
// is not a number writes as the earliest), so whatever is written reads back.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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

// The largest file the reader takes: far more than any settings file holds, it bounds the stack
// the parser may need.
inline constexpr std::size_t maximumPropertyListSize = 1u << 20;

// Whether a text is UTF-8 without a NUL character, and whether a value as a file's root holds
// only such texts and keys and nests no deeper than the reader takes: what is written and read
// back unchanged. The reader refuses a file holding anything else.
bool isStorableText(std::string_view text);
bool isStorable(const PropertyValue& root);

// Serialises a dictionary as an XML or a binary property list. A text or key ends at a NUL
// character and bytes in it that are not UTF-8 are written as U+FFFD, so that no text makes the
// file unreadable; a caller that must not see a value changed checks `isStorable` first.
std::string writePropertyListXml(const PropertyDictionary& root);
std::string writePropertyListBinary(const PropertyDictionary& root);
// Parses XML or binary property lists; nullopt when the text is not a property list whose root
// is a dictionary.
std::optional<PropertyDictionary> readPropertyList(const std::string& bytes);
std::optional<PropertyValue> readPropertyListValue(const std::string& bytes);
// A binary property list of up to `maximumBytes` (beyond the 1 MiB above), for files that are
// large by nature, such as web archives; the other rules are the same. Its texts and data, read,
// take no more than `maximumBytes` either, however often the file refers to one of them.
std::optional<PropertyDictionary> readBinaryPropertyList(const std::string& bytes, std::size_t maximumBytes);
std::string writePropertyListXml(const PropertyValue& root);

}  // namespace foundation
