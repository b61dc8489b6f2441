#pragma once
// Builds the web archive of a page: fetches the page and the style sheets, images and (if asked)
// scripts it loads, and the images the style sheets name with `url(...)`, then writes them as a
// binary property list (WebArchive.h). Fetches go through the shared URL session: http and https
// only, redirects too; nothing else a page names (file:, data:...) is read.
//
// Only a page is archived: the answer must come from the origin that was asked (after redirects),
// with a 2xx status, an HTML content type, text valid in its encoding and a document with a head
// or a body read whole within the reading's bounds (`pageProblem`, HtmlDocument.h: elements,
// attributes, depth, time), by a way the caller accepts (`acceptsPage`); anything else gives no
// archive, so an archive kept from earlier is never replaced by a captive portal's login page or a
// reply of random bytes. A subresource is kept only when its answer comes from the origin it was
// asked of and has the type the page asked for (`subresourceProblem`).
//
// Bounded by the limits every reader of archives shares (WebArchiveLimits.h): each response's
// size, the number of subresources, the archive's size and the whole build's time. What a build
// holds is bounded by the archive's limit too: before a transfer starts, room for its answer is
// reserved, and a transfer is sent only as much as was reserved; what the build keeps plus what it
// has reserved never exceeds `maximumArchiveBytes`. That is all it holds: answers are kept as they
// came, never copied, and the archive is written from them piece by piece, each given up once
// written (`heldBytes`).
//
// The completion runs exactly once, on the main queue: with the archive (its bytes, or written to
// the file asked for; subresources that failed or found no room are left out and listed as
// errors), or without one and with at least one error when the page itself could not be had, the
// build timed out or was cancelled.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/HTTPURLResponse.h"
#include "platform/web/HtmlDocument.h"
#include "platform/web/WebArchiveLimits.h"

namespace web {

struct WebArchiveBuildOptions {
    bool includeJavaScript = true;
    // Each at most the shared limit of WebArchiveLimits.h; a larger value counts as the limit.
    std::size_t maximumResponseBytes = web::maximumResponseBytes;
    std::size_t maximumSubresources = web::maximumSubresources;
    std::size_t maximumArchiveBytes = web::maximumArchiveBytes;
    double maximumSeconds = maximumBuildSeconds;  // the whole build, in the run loop's time
    // Where the archive goes. None: its bytes are handed to the completion. A file: it is written
    // there (through a temporary file and a rename) piece by piece as it is made, on a queue of
    // the builder's own, and the completion says whether it was.
    std::filesystem::path file;
    // Called on the writers' queue as soon as the file has been replaced, before the completion
    // is posted: from then on the new archive is what a reader of the file finds, whatever
    // happens to the build.
    std::function<void()> fileReplaced;
    // Whether the page may be kept, given the addresses its answer came by: the one asked for,
    // then each redirect's target, the last being where the page is. Called on the URL session's
    // queue, so it must only read what it holds itself. None: any that `pageProblem` lets through.
    std::function<bool(const std::vector<std::string>& addresses)> acceptsPage;
    // Called on the URL session's queue as the page's answer is about to be read, without the
    // build's lock (a cancel may come at once): for those that watch a build.
    std::function<void()> readingPage;
};

// What a build gave.
struct WebArchiveResult {
    std::optional<std::string> bytes;  // the archive, when no file was asked for
    // The archive is in the file asked for. Said as it happened: a cancel that comes once the
    // file was replaced does not take it back.
    bool written = false;
    // Subresources that failed or found no room, or why there is no archive (at least one then).
    std::vector<std::string> errors;
    std::optional<std::string> writeFailure;  // the file could not be written: where and why

    bool archived() const { return bytes || written; }
};

using WebArchiveCompletion = std::function<void(WebArchiveResult result)>;

// A build under way.
class WebArchiveBuild {
public:
    virtual ~WebArchiveBuild() = default;
    // Stops its transfers and gives its bytes back at once; the completion follows on the main
    // queue without an archive and with the error "cancelled", and no file is replaced after this.
    // A file already replaced stays so and is reported written. Nothing once the completion was
    // posted.
    virtual void cancel() = 0;
    // What the build holds now: the answers it keeps and the room reserved for those under way.
    virtual std::size_t heldBytes() const = 0;
};

std::shared_ptr<WebArchiveBuild> buildWebArchive(const std::string& url, WebArchiveBuildOptions options,
                                                 WebArchiveCompletion completion);

// Why `response` (with `body`) to a request for `requestedURL` is not a page to archive; none when
// it is one: its final address of the origin asked for, a 2xx status, an HTML content type, text
// valid in its encoding (UTF-8, or ASCII when it says so; the archive labels the page UTF-8) and a
// document with a head or a body, read whole within `bounds` (no more elements than they allow).
std::optional<std::string> pageProblem(const std::string& requestedURL, const foundation::HTTPURLResponse& response,
                                       std::string_view body, const HtmlParseBounds& bounds = {});

// What the page wants of a subresource: a style sheet, an image (or a font, which a style sheet
// names in the same way), or a script.
enum class SubresourceKind { styleSheet, image, script };

// Why the answer (of media type `mimeType`) to a request for the subresource `requestedURL` is not
// to be kept under that address; none when it is: its final address of the origin asked for, and
// a type of the kind asked for (text/css; image/* or font/*; a JavaScript type).
std::optional<std::string> subresourceProblem(const std::string& requestedURL, SubresourceKind kind,
                                              const foundation::HTTPURLResponse& response, const std::string& mimeType);

// The addresses a style sheet names with url(...), in order, as written (data: ones left out).
std::vector<std::string> styleSheetURLs(std::string_view css);

}  // namespace web
