#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <pthread.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Utf8.h"

namespace foundation {
namespace {

// libplist keeps dates as seconds since 1 January 2001, the phone's reference date.
constexpr double referenceDateOffset = 978307200.0;  // s from 1970 to 2001
// libplist makes dates from 32-bit seconds and reads them back through the same type, so only
// this range survives a round trip; a date outside it in a file is damage.
constexpr double earliestStorable = -2147483648.0;  // s since 2001
constexpr double latestStorable = 2147483647.0;     // s since 2001
constexpr int maximumDepth = 64;
// XML this small nests few enough elements for any thread's stack.
constexpr std::size_t smallXml = 16u << 10;

struct PlistDeleter {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

struct BufferDeleter {
    void operator()(char* p) const { std::free(p); }
};

// libplist's serialisers, with the buffer they allocate owned.
std::string serialise(plist_t node, void (*writer)(plist_t, char**, std::uint32_t*)) {
    char* raw = nullptr;
    std::uint32_t length = 0;
    writer(node, &raw, &length);
    std::unique_ptr<char, BufferDeleter> bytes(raw);
    return bytes ? std::string(bytes.get(), length) : std::string();
}

// A date as libplist stores it: whole seconds since 2001 and microseconds, clamped into range.
std::pair<std::int32_t, std::int32_t> storableDate(double since) {
    if (std::isnan(since)) since = earliestStorable;
    since = std::clamp(since, earliestStorable, latestStorable);
    double whole = std::floor(since);
    auto micro = std::llround((since - whole) * 1e6);
    if (micro >= 1'000'000) {
        if (whole < latestStorable) {
            whole += 1;
            micro = 0;
        } else {
            micro = 999'999;
        }
    }
    return {static_cast<std::int32_t>(whole), static_cast<std::int32_t>(micro)};
}

// What the reader takes back unchanged: the text up to a NUL character (where libplist ends it),
// with what is not UTF-8 replaced, since a file holding it would not be read at all.
std::string writableText(const std::string& text) {
    const std::string_view kept(text.c_str());
    return isValidUtf8(kept) ? std::string(kept) : repairedUtf8(kept);
}

plist_t toPlist(const PropertyValue& value);

struct ToPlist {
    plist_t operator()(bool v) const { return plist_new_bool(v ? 1 : 0); }
    plist_t operator()(std::int64_t v) const { return plist_new_uint(static_cast<std::uint64_t>(v)); }
    plist_t operator()(double v) const { return plist_new_real(v); }
    plist_t operator()(const std::string& v) const { return plist_new_string(writableText(v).c_str()); }
    plist_t operator()(const Date& v) const {
        auto [seconds, microseconds] = storableDate(v.timeIntervalSince1970 - referenceDateOffset);
        return plist_new_date(seconds, microseconds);
    }
    plist_t operator()(const Data& v) const {
        return plist_new_data(reinterpret_cast<const char*>(v.data()), v.size());
    }
    plist_t operator()(const PropertyArray& v) const {
        plist_t array = plist_new_array();
        for (auto& item : v) plist_array_append_item(array, toPlist(item));
        return array;
    }
    plist_t operator()(const PropertyDictionary& v) const {
        plist_t dict = plist_new_dict();
        for (auto& [key, item] : v) plist_dict_set_item(dict, writableText(key).c_str(), toPlist(item));
        return dict;
    }
};

plist_t toPlist(const PropertyValue& value) { return std::visit(ToPlist{}, value.value); }

std::optional<std::string> textOf(plist_t node) {
    std::uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    if (!text) return std::nullopt;
    std::string value(text, length);
    if (!isStorableText(value)) return std::nullopt;
    return value;
}

// libplist has no length-aware getter for keys, and its key getter aborts when a key holds a NUL
// character (possible in a binary file's UTF-16 keys). Its XML writer does write a key to its
// full length, so a NUL shows there first.
std::optional<std::string> keyOf(plist_t keyNode) {
    if (plist_get_node_type(keyNode) != PLIST_KEY) return std::nullopt;
    if (serialise(keyNode, plist_to_xml).find('\0') != std::string::npos) return std::nullopt;
    char* raw = nullptr;
    plist_get_key_val(keyNode, &raw);
    std::unique_ptr<char, BufferDeleter> key(raw);
    if (!key || !isStorableText(key.get())) return std::nullopt;
    return std::string(key.get());
}

// libplist hands dates out only as 32-bit seconds, converting whatever double the file held, so
// a date that is not a number or far out of range reads as garbage there. Its binary writer
// keeps the double as it is: one date object, marker 0x33, then the big-endian value.
std::optional<Date> dateOf(plist_t node) {
    auto bytes = serialise(node, plist_to_bin);
    constexpr std::size_t at = 8;  // after "bplist00"
    if (bytes.size() < at + 9 || static_cast<unsigned char>(bytes[at]) != 0x33) return std::nullopt;
    std::uint64_t bits = 0;
    for (std::size_t i = 1; i <= 8; ++i) bits = (bits << 8) | static_cast<unsigned char>(bytes[at + i]);
    auto since = std::bit_cast<double>(bits);
    if (!(since >= earliestStorable && since <= latestStorable)) return std::nullopt;
    // Read to the microsecond, as a save keeps it, so that saving what was read changes nothing.
    auto [seconds, microseconds] = storableDate(since);
    return Date{referenceDateOffset + (seconds + microseconds / 1e6)};
}

// libplist checks a binary file's objects for cycles by walking each one's chain of parents, so
// a file of containers nested a hundred thousand deep keeps it busy for most of a minute. This
// walk finds the nesting depth first, visiting each object once; it fails on anything it cannot
// follow, which libplist would reject as well.
//
// libplist also makes a copy of an object for every reference to it: a list naming one object a
// million times, or lists of lists naming each other, read as a million copies or as billions of
// values. The walk counts what the values read would be: the values (one for each reference; a
// writer stores only equal texts and data once, so there are never more than the file has bytes)
// and the bytes of their texts and data (at most `maximumTextBytes`).
class BinaryNesting {
public:
    explicit BinaryNesting(std::string_view bytes) : bytes_(bytes) {}

    bool within(int limit, std::uint64_t maximumTextBytes = UINT64_MAX) {
        constexpr std::size_t trailerSize = 32;
        if (bytes_.size() < 8 + trailerSize) return false;
        auto trailer = bytes_.size() - trailerSize;
        offsetSize_ = static_cast<unsigned char>(bytes_[trailer + 6]);
        refSize_ = static_cast<unsigned char>(bytes_[trailer + 7]);
        auto count = number(trailer + 8, 8);
        auto top = number(trailer + 16, 8);
        table_ = number(trailer + 24, 8);
        if (!count || !top || !table_ || offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
        if (*count == 0 || *top >= *count || *table_ > trailer || (trailer - *table_) / offsetSize_ < *count)
            return false;
        objects_ = *count;
        height_.assign(objects_, unvisited);
        read_.assign(objects_, Read{});
        if (height(*top, limit) < 0) return false;
        return read_[*top].values <= bytes_.size() && read_[*top].textBytes <= maximumTextBytes;
    }

private:
    static constexpr int unvisited = -1, inProgress = -2;

    // What an object reads as, with everything it contains: its values and their texts' and data's
    // bytes, each sum stopping just past what any file could take.
    struct Read {
        std::uint64_t values = 0;
        std::uint64_t textBytes = 0;
        void add(const Read& other) {
            values = std::min(values + other.values, saturated);
            textBytes = std::min(textBytes + other.textBytes, saturated);
        }
    };
    static constexpr std::uint64_t saturated = std::uint64_t{1} << 62;

    std::optional<std::uint64_t> number(std::uint64_t at, std::uint64_t size) const {
        if (at > bytes_.size() || size > 8 || bytes_.size() - at < size) return std::nullopt;
        std::uint64_t value = 0;
        for (std::uint64_t i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes_[at + i]);
        return value;
    }

    // The levels of containers from `object` down, or -1 past `limit`, on a cycle or on bytes
    // that do not hold an object.
    int height(std::uint64_t object, int limit) {
        if (limit < 0) return -1;
        if (height_[object] >= 0) return height_[object] <= limit ? height_[object] : -1;
        if (height_[object] == inProgress) return -1;
        auto at = number(*table_ + object * offsetSize_, offsetSize_);
        if (!at || *at >= bytes_.size()) return -1;
        auto marker = static_cast<unsigned char>(bytes_[*at]);
        auto kind = marker >> 4;
        const bool container = kind == 0xA || kind == 0xC || kind == 0xD;
        const bool text = kind == 0x4 || kind == 0x5 || kind == 0x6;  // data, ASCII and UTF-16 text
        read_[object] = Read{1, 0};
        if (!container && !text) return height_[object] = 0;
        std::uint64_t entries = marker & 0x0F;
        auto refs = *at + 1;
        if (entries == 0x0F) {
            auto sizeMarker = number(*at + 1, 1);
            if (!sizeMarker || (*sizeMarker >> 4) != 0x1 || (*sizeMarker & 0x0F) > 3) return -1;
            std::uint64_t size = 1u << (*sizeMarker & 0x0F);
            auto value = number(*at + 2, size);
            if (!value) return -1;
            entries = *value;
            refs = *at + 2 + size;
        }
        if (text) {
            read_[object].textBytes = std::min(kind == 0x6 ? 2 * std::min(entries, saturated) : entries, saturated);
            return height_[object] = 0;
        }
        if (kind == 0xD) {
            if (entries > UINT64_MAX / 2) return -1;
            entries *= 2;
        }
        if (refs > bytes_.size() || (bytes_.size() - refs) / refSize_ < entries) return -1;
        height_[object] = inProgress;
        int deepest = 0;
        for (std::uint64_t i = 0; i < entries; ++i) {
            auto child = number(refs + i * refSize_, refSize_);
            if (!child || *child >= objects_) return -1;
            int below = height(*child, limit - 1);
            if (below < 0) return -1;
            deepest = std::max(deepest, below + 1);
            read_[object].add(read_[*child]);
        }
        return height_[object] = deepest;
    }

    std::string_view bytes_;
    std::size_t offsetSize_ = 0, refSize_ = 0;
    std::optional<std::uint64_t> table_;
    std::uint64_t objects_ = 0;
    std::vector<int> height_;
    std::vector<Read> read_;
};

// Runs `work` on a thread of its own with a stack of `size` bytes; false if there is no such
// thread or the work threw.
bool runOnStack(std::size_t size, const std::function<void()>& work) {
    struct Job {
        const std::function<void()>& work;
        bool done = false;
    } job{work};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, std::max(size, static_cast<std::size_t>(PTHREAD_STACK_MIN)));
    pthread_t thread;
    auto body = [](void* argument) -> void* {
        auto& job = *static_cast<Job*>(argument);
        try {
            job.work();
            job.done = true;
        } catch (...) {
            // Out of memory for a hostile file's values: reported as not a property list.
        }
        return nullptr;
    };
    int failed = pthread_create(&thread, &attributes, body, &job);
    pthread_attr_destroy(&attributes);
    if (failed) return false;
    pthread_join(thread, nullptr);
    return job.done;
}

std::optional<PropertyValue> fromPlist(plist_t node, int depth = 0) {
    if (!node || depth > maximumDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return PropertyValue(b != 0);
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return PropertyValue(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return PropertyValue(d);
        }
        case PLIST_STRING: {
            auto text = textOf(node);
            if (!text) return std::nullopt;
            return PropertyValue(std::move(*text));
        }
        case PLIST_DATE: {
            auto date = dateOf(node);
            if (!date) return std::nullopt;
            return PropertyValue(*date);
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            if (!bytes && length != 0) return std::nullopt;
            auto* first = reinterpret_cast<const std::uint8_t*>(bytes);
            return PropertyValue(Data(first, first + length));
        }
        case PLIST_ARRAY: {
            PropertyArray array;
            auto size = plist_array_get_size(node);
            for (std::uint32_t i = 0; i < size; ++i) {
                auto item = fromPlist(plist_array_get_item(node, i), depth + 1);
                if (!item) return std::nullopt;
                array.push_back(std::move(*item));
            }
            return PropertyValue(std::move(array));
        }
        case PLIST_DICT: {
            PropertyDictionary dict;
            plist_dict_iter raw = nullptr;
            plist_dict_new_iter(node, &raw);
            std::unique_ptr<void, decltype(&std::free)> iter(raw, &std::free);
            for (;;) {
                plist_t item = nullptr;
                plist_dict_next_item(node, iter.get(), nullptr, &item);
                if (!item) break;
                auto key = keyOf(plist_dict_item_get_key(item));
                auto value = fromPlist(item, depth + 1);
                if (!key || !value) return std::nullopt;
                dict.emplace(std::move(*key), std::move(*value));
            }
            return PropertyValue(std::move(dict));
        }
        default: return std::nullopt;
    }
}

// Whether `value`, found `depth` levels below the root, reads back as it is.
bool storableBelow(const PropertyValue& value, int depth) {
    if (depth > maximumDepth) return false;
    if (auto* text = value.get<std::string>()) return isStorableText(*text);
    if (auto* array = value.get<PropertyArray>()) {
        return std::all_of(array->begin(), array->end(),
                           [depth](const PropertyValue& item) { return storableBelow(item, depth + 1); });
    }
    if (auto* dictionary = value.get<PropertyDictionary>()) {
        return std::all_of(dictionary->begin(), dictionary->end(), [depth](const auto& entry) {
            return isStorableText(entry.first) && storableBelow(entry.second, depth + 1);
        });
    }
    return true;
}

}  // namespace

bool isStorableText(std::string_view text) { return text.find('\0') == std::string_view::npos && isValidUtf8(text); }

bool isStorable(const PropertyValue& root) { return storableBelow(root, 0); }

std::string writePropertyListXml(const PropertyValue& root) {
    PlistPtr node(toPlist(root));
    return serialise(node.get(), plist_to_xml);
}

std::string writePropertyListXml(const PropertyDictionary& root) { return writePropertyListXml(PropertyValue(root)); }

std::string writePropertyListBinary(const PropertyDictionary& root) {
    // Converted in place: wrapping `root` in a value would copy it whole, a web archive's data too.
    PlistPtr node(ToPlist{}(root));
    return serialise(node.get(), plist_to_bin);
}

std::optional<PropertyValue> readPropertyListValue(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > maximumPropertyListSize) return std::nullopt;
    std::optional<PropertyValue> value;
    auto parse = [&] {
        plist_t raw = nullptr;
        plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
        PlistPtr node(raw);
        value = fromPlist(node.get());
    };
    bool ran = true;
    if (bytes.starts_with("bplist00")) {
        if (!BinaryNesting(bytes).within(maximumDepth)) return std::nullopt;
        parse();
    } else if (bytes.size() <= smallXml) {
        parse();
    } else {
        // libplist parses and frees nested XML elements by recursion, without a bound, needing
        // up to about 12 bytes of stack per byte of the file; a large file gets a thread with
        // a stack that fits.
        ran = runOnStack(32 * bytes.size() + (1u << 20), parse);
    }
    if (!ran) return std::nullopt;
    return value;
}

std::optional<PropertyDictionary> readPropertyList(const std::string& bytes) {
    auto value = readPropertyListValue(bytes);
    if (!value || !value->is<PropertyDictionary>()) return std::nullopt;
    return *value->get<PropertyDictionary>();
}

std::optional<PropertyDictionary> readBinaryPropertyList(const std::string& bytes, std::size_t maximumBytes) {
    if (bytes.size() > std::min<std::size_t>(maximumBytes, UINT32_MAX) || !bytes.starts_with("bplist00")) {
        return std::nullopt;
    }
    // The nesting is checked first, so the parser's stack stays bounded whatever the size, and so
    // is what the values read would take: no more than such a file holds.
    if (!BinaryNesting(bytes).within(maximumDepth, maximumBytes)) return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
    PlistPtr node(raw);
    auto value = fromPlist(node.get());
    if (!value || !value->is<PropertyDictionary>()) return std::nullopt;
    return std::move(*std::get_if<PropertyDictionary>(&value->value));
}

}  // namespace foundation
