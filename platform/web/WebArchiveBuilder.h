#pragma once
// Builds the web archive of a page: fetches the page and the style sheets, images and (if asked)
// scripts it loads, and the images the style sheets name with `url(...)`, then writes them as a
// binary property list (WebArchive.h). Fetches go through the shared URL session: http and https
// only, redirects too; nothing else a page names (file:, data:...) is read.
//
// Only a page is archived: the answer must come from the origin that was asked (after redirects),
// with a 2xx status, an HTML content type, text valid in its encoding and a document with a head
// or a body (`pageProblem`); anything else gives no archive, so an archive kept from earlier is
// never replaced by a captive portal's login page or a reply of random bytes.
//
// Bounded by the limits every reader of archives shares (WebArchiveLimits.h): each response's
// size, the number of subresources, the archive's size and the whole build's time. What a build
// holds is bounded too: before a transfer starts, room for its answer is reserved in the build's
// byte budget, and a transfer is sent only as much as was reserved; what the build keeps plus
// what it has reserved never exceeds `maximumArchiveBytes`, nor what is left of a budget shared
// with other builds.
//
// The completion runs exactly once, on the main queue: with the archive's bytes (subresources
// that failed or found no room are left out and listed as errors), or without bytes and with at
// least one error when the page itself could not be had, the build timed out or was cancelled.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/HTTPURLResponse.h"
#include "platform/web/WebArchiveLimits.h"

namespace web {

// Bytes that builds reserve before they fetch and give back when they end; several builds may
// draw on one (a refresh of the guides). Safe from any thread.
class ByteBudget {
public:
    explicit ByteBudget(std::size_t limit) : limit_(limit) {}

    // Reserves up to `wanted` bytes; how many were reserved (0 when the budget is spent).
    std::size_t reserve(std::size_t wanted);
    void release(std::size_t bytes);
    std::size_t available() const;

    std::size_t limit() const { return limit_; }
    std::size_t held() const;
    // The most that was held at once.
    std::size_t peak() const;

private:
    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::size_t held_ = 0;
    std::size_t peak_ = 0;
};

struct WebArchiveBuildOptions {
    bool includeJavaScript = true;
    // Each at most the shared limit of WebArchiveLimits.h; a larger value counts as the limit.
    std::size_t maximumResponseBytes = web::maximumResponseBytes;
    std::size_t maximumSubresources = web::maximumSubresources;
    std::size_t maximumArchiveBytes = web::maximumArchiveBytes;
    double maximumSeconds = maximumBuildSeconds;  // the whole build, in the run loop's time
    // Shared with other builds; none: the build draws on its own archive limit only.
    std::shared_ptr<ByteBudget> budget;
    // Whether the page may be kept, given the addresses its answer came by: the one asked for,
    // then each redirect's target, the last being where the page is. Called on the URL session's
    // queue, so it must only read what it holds itself. None: any that `pageProblem` lets through.
    std::function<bool(const std::vector<std::string>& addresses)> acceptsPage;
};

using WebArchiveCompletion = std::function<void(std::optional<std::string> archive, std::vector<std::string> errors)>;

// A build under way.
class WebArchiveBuild {
public:
    virtual ~WebArchiveBuild() = default;
    // Stops its transfers and gives its bytes back at once; the completion follows on the main
    // queue without bytes and with the error "cancelled". Nothing once the completion was posted.
    virtual void cancel() = 0;
};

std::shared_ptr<WebArchiveBuild> buildWebArchive(const std::string& url, WebArchiveBuildOptions options,
                                                 WebArchiveCompletion completion);

// Why `response` (with `body`) to a request for `requestedURL` is not a page to archive; none when
// it is one: its final address of the origin asked for, a 2xx status, an HTML content type, text
// valid in its encoding (UTF-8, or ASCII when it says so; the archive labels the page UTF-8) and a
// document with a head or a body.
std::optional<std::string> pageProblem(const std::string& requestedURL, const foundation::HTTPURLResponse& response,
                                       std::string_view body);

// What the page wants of a subresource: a style sheet, an image (or a font, which a style sheet
// names in the same way), or a script.
enum class SubresourceKind { styleSheet, image, script };

// Why the answer (of media type `mimeType`) to a request for the subresource `requestedURL` is not
// to be kept under that address; none when it is: its final address of the origin asked for, and
// a type of the kind asked for (text/css; image/* or font/*; a JavaScript type).
std::optional<std::string> subresourceProblem(const std::string& requestedURL, SubresourceKind kind,
                                              const foundation::HTTPURLResponse& response, const std::string& mimeType);

// The addresses a style sheet names with url(...), in order, as written (data: ones left out).
std::vector<std::string> styleSheetURLs(const std::string& css);

}  // namespace web
