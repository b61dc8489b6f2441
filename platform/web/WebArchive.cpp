#include "platform/web/WebArchive.h"

#include "platform/web/WebArchiveLimits.h"

namespace web {
namespace {

using foundation::PropertyDictionary;
using foundation::PropertyValue;

// Mutable, so that large values can be moved out of a list just read.
template <typename T>
T* field(PropertyDictionary& dictionary, const char* key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : std::get_if<T>(&it->second.value);
}

// Takes the resource's values out of `dictionary` (the data is moved, not copied: it may be large).
std::optional<WebResource> readResource(PropertyDictionary& dictionary) {
    const auto* url = field<std::string>(dictionary, "WebResourceURL");
    auto* data = field<foundation::Data>(dictionary, "WebResourceData");
    const auto* mimeType = field<std::string>(dictionary, "WebResourceMIMEType");
    if (!url || !data || !mimeType) return std::nullopt;
    WebResource resource{*url, std::move(*data), *mimeType, {}, {}};
    if (const auto* encoding = field<std::string>(dictionary, "WebResourceTextEncodingName")) {
        resource.textEncodingName = *encoding;
    }
    if (const auto* frame = field<std::string>(dictionary, "WebResourceFrameName")) resource.frameName = *frame;
    return resource;
}

// The resource as a dictionary; its data is moved in, not copied (it may be large: no initialiser
// lists here, whose elements can only be copied).
PropertyDictionary writeResource(WebResource resource, bool main) {
    PropertyDictionary dictionary;
    dictionary.emplace("WebResourceURL", std::move(resource.url));
    dictionary.emplace("WebResourceData", std::move(resource.data));
    dictionary.emplace("WebResourceMIMEType", std::move(resource.mimeType));
    if (!resource.textEncodingName.empty()) dictionary.emplace("WebResourceTextEncodingName", std::move(resource.textEncodingName));
    if (main) dictionary.emplace("WebResourceFrameName", std::move(resource.frameName));
    return dictionary;
}

std::string writeArchive(WebResource mainResource, std::vector<WebResource> subresources) {
    foundation::PropertyArray list;
    list.reserve(subresources.size());
    for (auto& resource : subresources) list.emplace_back(writeResource(std::move(resource), false));
    subresources.clear();
    PropertyDictionary root;
    root.emplace("WebMainResource", writeResource(std::move(mainResource), true));
    root.emplace("WebSubresources", std::move(list));
    return foundation::writePropertyListBinary(root);
}

}  // namespace

std::optional<WebArchive> WebArchive::read(const std::string& bytes) {
    if (bytes.size() > maximumArchiveBytes) return std::nullopt;
    // The builder writes binary lists; an XML one is read within the general property-list limit.
    auto root = bytes.starts_with("bplist00") ? foundation::readBinaryPropertyList(bytes, maximumArchiveBytes)
                                              : foundation::readPropertyList(bytes);
    if (!root) return std::nullopt;
    auto* main = field<PropertyDictionary>(*root, "WebMainResource");
    if (!main) return std::nullopt;
    auto mainResource = readResource(*main);
    if (!mainResource) return std::nullopt;
    WebArchive archive{std::move(*mainResource), {}};
    if (auto* list = field<foundation::PropertyArray>(*root, "WebSubresources")) {
        for (auto& entry : *list) {
            auto* dictionary = std::get_if<PropertyDictionary>(&entry.value);
            if (!dictionary) continue;
            if (auto resource = readResource(*dictionary)) archive.subresources.push_back(std::move(*resource));
        }
    }
    return archive;
}

std::string WebArchive::writeBinary() const& { return writeArchive(mainResource, subresources); }

std::string WebArchive::writeBinary() && { return writeArchive(std::move(mainResource), std::move(subresources)); }

}  // namespace web
