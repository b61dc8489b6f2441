// The archive's file name of a page, apart from the rest of the service so that the fuzz target
// builds it alone.
#include <string>

#include "vantelo/guides/WebArchiveService.h"

namespace vantelo {
namespace {

// The raw path of an absolute address: after the authority, before query and fragment.
std::string rawPath(const std::string& url) {
    const auto scheme = url.find("://");
    std::size_t start = scheme == std::string::npos ? 0 : url.find('/', scheme + 3);
    if (start == std::string::npos) return {};
    const auto end = url.find_first_of("?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::string WebArchiveService::archiveName(const std::string& url) {
    std::string path = rawPath(url);
    while (!path.empty() && path.back() == '/') path.pop_back();
    std::string segment = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    for (char& c : segment) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) c = '_';
    }
    for (auto dots = segment.find(".."); dots != std::string::npos; dots = segment.find("..")) {
        segment.replace(dots, 2, "__");
    }
    if (segment.size() > maximumNameLength) segment.resize(maximumNameLength);
    return segment.empty() ? "_" : segment;
}

}  // namespace vantelo
