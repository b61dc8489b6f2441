#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <cmath>
#include <memory>

namespace foundation {
namespace {

// libplist keeps dates as seconds since 1 January 2001, the phone's reference date.
constexpr double referenceDateOffset = 978307200.0;  // s from 1970 to 2001

struct PlistDeleter {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

plist_t toPlist(const PropertyValue& value);

struct ToPlist {
    plist_t operator()(bool v) const { return plist_new_bool(v ? 1 : 0); }
    plist_t operator()(std::int64_t v) const { return plist_new_uint(static_cast<std::uint64_t>(v)); }
    plist_t operator()(double v) const { return plist_new_real(v); }
    plist_t operator()(const std::string& v) const { return plist_new_string(v.c_str()); }
    plist_t operator()(const Date& v) const {
        double since = v.timeIntervalSince1970 - referenceDateOffset;
        double whole = std::floor(since);
        return plist_new_date(static_cast<std::int32_t>(whole),
                              static_cast<std::int32_t>(std::llround((since - whole) * 1e6)));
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
        for (auto& [key, item] : v) plist_dict_set_item(dict, key.c_str(), toPlist(item));
        return dict;
    }
};

plist_t toPlist(const PropertyValue& value) { return std::visit(ToPlist{}, value.value); }

std::optional<PropertyValue> fromPlist(plist_t node, int depth = 0) {
    if (!node || depth > 64) return std::nullopt;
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
        case PLIST_STRING:
        case PLIST_KEY: {
            char* s = nullptr;
            plist_get_string_val(node, &s);
            std::string text = s ? s : "";
            std::free(s);
            return PropertyValue(std::move(text));
        }
        case PLIST_DATE: {
            std::int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return PropertyValue(Date{referenceDateOffset + sec + usec / 1e6});
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            std::uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            Data data(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length);
            std::free(bytes);
            return PropertyValue(std::move(data));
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
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iter, &key, &item);
                if (!key) break;
                std::string name = key;
                std::free(key);
                auto value = fromPlist(item, depth + 1);
                if (!value) {
                    std::free(iter);
                    return std::nullopt;
                }
                dict.emplace(std::move(name), std::move(*value));
            }
            std::free(iter);
            return PropertyValue(std::move(dict));
        }
        default: return std::nullopt;
    }
}

}  // namespace

std::string writePropertyListXml(const PropertyValue& root) {
    PlistPtr node(toPlist(root));
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(node.get(), &xml, &length);
    std::string text(xml ? xml : "", length);
    std::free(xml);
    return text;
}

std::string writePropertyListXml(const PropertyDictionary& root) { return writePropertyListXml(PropertyValue(root)); }

std::optional<PropertyValue> readPropertyListValue(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > UINT32_MAX) return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
    PlistPtr node(raw);
    return fromPlist(node.get());
}

std::optional<PropertyDictionary> readPropertyList(const std::string& bytes) {
    auto value = readPropertyListValue(bytes);
    if (!value || !value->is<PropertyDictionary>()) return std::nullopt;
    return *value->get<PropertyDictionary>();
}

}  // namespace foundation
