#include "platform/web/WebArchive.h"

namespace web {
namespace {

using foundation::PropertyDictionary;
using foundation::PropertyValue;

template <typename T>
const T* field(const PropertyDictionary& dictionary, const char* key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : it->second.get<T>();
}

std::optional<WebResource> readResource(const PropertyDictionary& dictionary) {
    const auto* url = field<std::string>(dictionary, "WebResourceURL");
    const auto* data = field<foundation::Data>(dictionary, "WebResourceData");
    const auto* mimeType = field<std::string>(dictionary, "WebResourceMIMEType");
    if (!url || !data || !mimeType) return std::nullopt;
    WebResource resource{*url, *data, *mimeType, {}, {}};
    if (const auto* encoding = field<std::string>(dictionary, "WebResourceTextEncodingName")) {
        resource.textEncodingName = *encoding;
    }
    if (const auto* frame = field<std::string>(dictionary, "WebResourceFrameName")) resource.frameName = *frame;
    return resource;
}

PropertyDictionary writeResource(const WebResource& resource, bool main) {
    PropertyDictionary dictionary{
        {"WebResourceURL", resource.url},
        {"WebResourceData", resource.data},
        {"WebResourceMIMEType", resource.mimeType},
    };
    if (!resource.textEncodingName.empty()) dictionary["WebResourceTextEncodingName"] = resource.textEncodingName;
    if (main) dictionary["WebResourceFrameName"] = resource.frameName;
    return dictionary;
}

}  // namespace

std::optional<WebArchive> WebArchive::read(const std::string& bytes) {
    auto root = foundation::readPropertyList(bytes);
    if (!root) return std::nullopt;
    const auto* main = field<PropertyDictionary>(*root, "WebMainResource");
    if (!main) return std::nullopt;
    auto mainResource = readResource(*main);
    if (!mainResource) return std::nullopt;
    WebArchive archive{std::move(*mainResource), {}};
    if (const auto* list = field<foundation::PropertyArray>(*root, "WebSubresources")) {
        for (const auto& entry : *list) {
            const auto* dictionary = entry.get<PropertyDictionary>();
            if (!dictionary) continue;
            if (auto resource = readResource(*dictionary)) archive.subresources.push_back(std::move(*resource));
        }
    }
    return archive;
}

std::string WebArchive::writeBinary() const {
    foundation::PropertyArray list;
    list.reserve(subresources.size());
    for (const auto& resource : subresources) list.emplace_back(writeResource(resource, false));
    PropertyDictionary root{
        {"WebMainResource", writeResource(mainResource, true)},
        {"WebSubresources", std::move(list)},
    };
    return foundation::writePropertyListBinary(root);
}

}  // namespace web
