#pragma once
// Builds the web archive of a page: fetches the page and the style sheets, images and (if asked)
// scripts it loads, and the images the style sheets name with `url(...)`, then writes them as a
// binary property list (WebArchive.h). Fetches go through the shared URL session: http and https
// only, redirects too; nothing else a page names (file:, data:...) is read.
//
// Bounded, because the page comes from outside: each response's size, the number of
// subresources and the whole build's time. The completion runs exactly once, on the main queue:
// with the archive's bytes (subresources that failed are left out and listed as errors), or
// without bytes and with at least one error when the page itself could not be had.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace web {

struct WebArchiveBuildOptions {
    bool includeJavaScript = true;
    std::size_t maximumResponseBytes = 16 * 1024 * 1024;
    std::size_t maximumSubresources = 200;
    double maximumSeconds = 60;  // the whole build, in the run loop's time
};

using WebArchiveCompletion = std::function<void(std::optional<std::string> archive, std::vector<std::string> errors)>;

void buildWebArchive(const std::string& url, WebArchiveBuildOptions options, WebArchiveCompletion completion);

// The addresses a style sheet names with url(...), in order, as written (data: ones left out).
std::vector<std::string> styleSheetURLs(const std::string& css);

}  // namespace web
