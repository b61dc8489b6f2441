#pragma once
// A web archive file: a property list holding a page's main resource (its bytes, MIME type, text
// encoding, address and frame name) and its subresources (style sheets, images, scripts). The
// keys are the platform's ("WebMainResource", "WebSubresources", "WebResourceURL",
// "WebResourceData", "WebResourceMIMEType", "WebResourceTextEncodingName",
// "WebResourceFrameName"). Read from files in the caches folder, so anything may come in: a file
// that is not such a property list reads as nothing, never as a partial archive.
#include <functional>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace web {

struct WebResource {
    std::string url;
    foundation::Data data;
    std::string mimeType;
    std::string textEncodingName;  // empty: none written
    std::string frameName;         // main resource only

    bool operator==(const WebResource&) const = default;
};

struct WebArchive {
    WebResource mainResource;
    std::vector<WebResource> subresources;

    // Nullopt unless `bytes` is a property list (binary or XML) with a main resource that has an
    // address, data and a MIME type. Subresources missing one of their three keys are skipped.
    // Nothing over `maximumArchiveBytes` (WebArchiveLimits.h) is read; an XML list only up to the
    // property lists' own limit (1 MiB).
    static std::optional<WebArchive> read(const std::string& bytes);
    // The binary property list.
    std::string writeBinary() const&;
    // The same, handed to `write` piece by piece as it is made: each resource's data is given up
    // once written, so that writing holds nothing beyond the archive itself (a file is written so,
    // `foundation::writeFileAtomically`). False as soon as `write` returns false.
    bool writeBinary(const std::function<bool(std::string_view)>& write) &&;

    bool operator==(const WebArchive&) const = default;
};

}  // namespace web
