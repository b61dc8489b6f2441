#include "platform/web/WebArchiveBuilder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/URLSession.h"
#include "platform/web/ContentEncoding.h"
#include "platform/web/HtmlDocument.h"
#include "platform/web/WebArchive.h"

namespace web {
namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool isFetchable(const std::string& url) {
    auto parts = splitURL(url);
    return parts && (parts->scheme == "http" || parts->scheme == "https") && !parts->host.empty();
}

std::string mimeTypeOf(const foundation::HTTPURLResponse& response, const std::string& url) {
    if (auto type = response.value("Content-Type")) {
        // Capped, as the archive's room for an entry counts on it.
        if (auto media = mediaTypeOf(*type); !media.empty() && media.size() <= maximumMimeTypeLength) return media;
    }
    static const std::map<std::string, std::string> byExtension = {
        {".css", "text/css"},       {".js", "application/javascript"}, {".png", "image/png"},
        {".jpg", "image/jpeg"},     {".jpeg", "image/jpeg"},           {".gif", "image/gif"},
        {".svg", "image/svg+xml"},  {".webp", "image/webp"},           {".html", "text/html"},
    };
    auto parts = splitURL(url);
    const std::string path = parts ? lowercase(parts->path) : std::string();
    const auto dot = path.rfind('.');
    if (dot != std::string::npos) {
        if (auto it = byExtension.find(path.substr(dot)); it != byExtension.end()) return it->second;
    }
    return "application/octet-stream";
}

std::string charsetOf(const std::string& contentType) {
    const std::string lower = lowercase(contentType);
    const auto at = lower.find("charset=");
    if (at == std::string::npos) return {};
    std::string value = lower.substr(at + 8);
    value = value.substr(0, value.find(';'));
    value.erase(std::remove_if(value.begin(), value.end(), [](unsigned char c) { return std::isspace(c) || c == '"' || c == '\''; }),
                value.end());
    return value;
}

std::string bytesText(std::size_t bytes) { return std::to_string(bytes) + " bytes"; }

// One subresource found but not fetched yet.
struct Wanted {
    std::string url;
    SubresourceKind kind = SubresourceKind::image;
};

// Shared by the transfers of one build. Transfers complete on the session's queue, the time-out
// and cancelling on the main queue, the writing of the file on the writers' queue: the mutex keeps
// the single completion single.
//
// Bytes: `held` is what the build keeps plus what it has reserved for transfers under way. A
// transfer reserves room for the largest answer it may keep (its entry in the archive,
// WebArchiveLimits.h), and the session's buffer for it never grows past that; it gives back what
// its answer did not use. Answers are kept as they arrived (moved, never copied; a page and a
// style sheet are read in place), and the archive is written from them piece by piece, each
// given up once written, so that what `held` counts is what the build holds.
struct Build : WebArchiveBuild, std::enable_shared_from_this<Build> {
    WebArchiveBuildOptions options;
    WebArchiveCompletion completion;
    std::string page;
    mutable std::mutex mutex;
    std::atomic<bool> cancelled = false;
    // Set with `finished` when the build ends without an archive (time-out, cancel): a page
    // being read stops at its next piece.
    std::atomic<bool> ended = false;
    bool finished = false;
    std::size_t inFlight = 0;
    std::size_t held = 0;
    WebArchive archive;
    bool pageKept = false;
    std::vector<std::string> errors;
    std::set<std::string> requested;
    std::size_t subresourceCount = 0;
    std::deque<Wanted> waiting;
    // Weak: a task's completion holds the build, and the session holds the task while it runs.
    std::vector<std::weak_ptr<foundation::URLSessionDataTask>> tasks;

    // Keeps an answer; returns the bytes its entry in the archive takes. Called with the mutex
    // held (`lock`); one that lets it go for a while must check `finished` once it has it again.
    using Received = std::function<std::size_t(foundation::Data&&, const foundation::HTTPURLResponse&,
                                               std::unique_lock<std::mutex>& lock)>;

    // Caller holds the mutex. Room for one more answer from `url`, reserved; 0 when there is none.
    std::size_t reserveRoom(const std::string& url) {
        const std::size_t entry = archiveEntryBytes(url.size(), 0);
        const std::size_t left = options.maximumArchiveBytes - held;
        if (left <= entry) return 0;
        const std::size_t got = std::min(entry + options.maximumResponseBytes, left);
        held += got;
        return got;
    }

    // Caller holds the mutex.
    void giveBack(std::size_t bytes) { held -= std::min(bytes, held); }

    // Caller holds the mutex. `reserved` is the room reserved for the answer.
    void fetch(const std::string& url, std::size_t reserved, Received received) {
        ++inFlight;
        foundation::URLRequest request(url, foundation::URLRequest::CachePolicy::reloadIgnoringLocalCacheData,
                                       options.maximumSeconds);
        request.allHTTPHeaderFields.emplace_back("Cache-Control", "no-cache");
        request.maximumResponseBytes = reserved - archiveEntryBytes(url.size(), 0);
        auto task = foundation::URLSession::shared().dataTask(
            request, [self = shared_from_this(), url, reserved, limit = request.maximumResponseBytes,
                      received = std::move(received)](auto data, auto response, auto error) mutable {
                std::unique_lock lock(self->mutex);
                if (self->finished) return;
                --self->inFlight;
                std::size_t kept = 0;
                if (error) {
                    self->errors.push_back("request failed: " + url + ": " + error->description);
                } else if (!response || response->statusCode >= 400) {
                    self->errors.push_back("request failed: " + url + ": status " +
                                           std::to_string(response ? response->statusCode : 0));
                } else if (data && data->size() > limit) {
                    self->errors.push_back("request failed: " + url + ": larger than " + bytesText(limit));
                } else {
                    foundation::Data body = data ? std::move(*data) : foundation::Data{};
                    data.reset();
                    // A body the server encoded is kept as it was meant, within the same limit,
                    // or not at all. While decoded it is held twice: only with room for both.
                    const auto problem = decodeContent(
                        response->value("Content-Encoding").value_or(""), body, limit, [&](std::size_t decoded) {
                            return self->options.maximumArchiveBytes - self->held >= decoded;
                        });
                    if (problem) {
                        self->errors.push_back("request failed: " + url + ": " + *problem);
                    } else {
                        kept = received(std::move(body), *response, lock);
                    }
                }
                self->giveBack(reserved - std::min(kept, reserved));
                self->startWaiting();
                auto complete = self->finishIfDone();
                lock.unlock();
                if (complete) complete();
            });
        tasks.push_back(task);
        task->resume();
    }

    // Caller holds the mutex.
    void fetchSubresource(const std::string& url, SubresourceKind kind) {
        if (!isFetchable(url)) return;  // file:, data:, javascript: are never read
        const std::string key = withoutFragment(url);
        if (!requested.insert(key).second) return;
        if (subresourceCount >= options.maximumSubresources) {
            errors.push_back("too many resources: " + key + " left out");
            return;
        }
        ++subresourceCount;
        waiting.push_back(Wanted{key, kind});
    }

    // Caller holds the mutex. Starts the subresources found while there is room. While transfers
    // are under way and the room left could cut the next answer short, it waits for them: they
    // give back what their answers did not use.
    void startWaiting() {
        while (!finished && !waiting.empty()) {
            const std::size_t full = archiveEntryBytes(waiting.front().url.size(), options.maximumResponseBytes);
            const std::size_t left = options.maximumArchiveBytes - held;
            if (inFlight > 0 && left < full) return;
            Wanted next = std::move(waiting.front());
            waiting.pop_front();
            const std::size_t room = reserveRoom(next.url);
            if (room == 0) {
                errors.push_back("left out: " + next.url + ": no room within " + bytesText(options.maximumArchiveBytes));
                continue;
            }
            fetch(next.url, room, [this, key = next.url, kind = next.kind](
                                      foundation::Data&& data, const foundation::HTTPURLResponse& response,
                                      std::unique_lock<std::mutex>&) -> std::size_t {
                std::string mimeType = mimeTypeOf(response, key);
                if (auto problem = subresourceProblem(key, kind, response, mimeType)) {
                    errors.push_back("left out: " + key + ": " + *problem);
                    return 0;
                }
                // Counted at what the buffer takes, which the session makes the body's own length.
                const std::size_t entry = archiveEntryBytes(key.size(), data.capacity());
                archive.subresources.push_back(WebResource{key, std::move(data), std::move(mimeType), {}, {}});
                if (kind == SubresourceKind::styleSheet) {
                    const auto& css = archive.subresources.back().data;
                    const std::string base = response.url.empty() ? key : response.url;
                    for (const auto& reference :
                         styleSheetURLs(std::string_view(reinterpret_cast<const char*>(css.data()), css.size()))) {
                        if (auto resolved = resolveURL(base, reference)) fetchSubresource(*resolved, SubresourceKind::image);
                    }
                }
                return entry;
            });
        }
    }

    // Caller holds the mutex. Once nothing is under way or waiting, the build is finished, and
    // this gives the work that completes it, to be run once the mutex is let go. The archive is
    // written on the writers' queue, never on the session's, whose other completions would wait
    // for it, and a cancel does not wait for it either: the writing stops at the next piece.
    std::function<void()> finishIfDone() {
        if (finished || inFlight != 0 || !waiting.empty()) return {};
        finished = true;
        auto result = std::make_shared<WebArchiveResult>();
        result->errors = errors;
        auto work = [self = shared_from_this(), archive = std::move(archive), kept = pageKept, result]() mutable {
            if (self->cancelled) {
                result->errors = {"cancelled"};
            } else if (kept) {
                self->write(std::move(archive), *result);
            }
            archive = {};
            {
                std::lock_guard lock(self->mutex);
                self->held = 0;
            }
            foundation::DispatchQueue::main().async(
                [completion = std::move(self->completion), result]() mutable { completion(std::move(*result)); });
        };
        return [work = std::move(work), toFile = !options.file.empty()]() mutable {
            if (toFile) {
                writers().async(std::move(work));
            } else {
                work();
            }
        };
    }

    // The archive's bytes, or its file (through a temporary file and a rename, so a reader sees
    // the old archive or the new one). Either is counted as it is written: the entries counted are
    // an upper bound of what they take, so this only catches a miscount.
    void write(WebArchive archive, WebArchiveResult& result) {
        const std::size_t limit = options.maximumArchiveBytes;
        std::size_t size = 0;
        bool tooLarge = false;
        auto counted = [&](std::string_view piece) {
            size += piece.size();
            tooLarge = tooLarge || size > limit;
            return !tooLarge && !cancelled;
        };
        if (options.file.empty()) {
            std::string bytes;
            std::move(archive).writeBinary([&](std::string_view piece) { return counted(piece) && (bytes += piece, true); });
            if (!tooLarge) result.bytes = std::move(bytes);
        } else {
            std::error_code error;
            result.written = foundation::writeFileAtomically(
                options.file,
                [&](const foundation::FilePieceWriter& piece) {
                    return std::move(archive).writeBinary([&](std::string_view bytes) { return counted(bytes) && piece(bytes); });
                },
                error, [this] { return !cancelled.load(); }, &mutex);
            if (error) result.writeFailure = options.file.string() + ": " + error.message();
            if (result.written && options.fileReplaced) options.fileReplaced();
        }
        if (tooLarge) result.errors.insert(result.errors.begin(), "not archived: the archive is larger than " + bytesText(limit));
        // Whether the file was replaced was decided under the lock a cancel takes: a cancel that
        // came after it changes nothing of what was done.
        if (cancelled && !result.written) {
            result.bytes.reset();
            result.errors = {"cancelled"};
        }
    }

    // Ends the build without an archive (time-out, cancel).
    void end(const std::string& error) {
        std::vector<std::weak_ptr<foundation::URLSessionDataTask>> running;
        {
            std::lock_guard lock(mutex);
            if (finished) return;
            finished = true;
            ended = true;
            running = tasks;
            errors.push_back(error);
            archive = {};
            waiting.clear();
            giveBack(held);
            WebArchiveResult result;
            result.errors = errors;
            foundation::DispatchQueue::main().async(
                [completion = std::move(completion), result = std::move(result)]() mutable { completion(std::move(result)); });
        }
        for (const auto& weak : running) {
            if (auto task = weak.lock()) task->cancel();
        }
    }

    void cancel() override {
        // A page is read without the lock, and stops at its next piece once this is set.
        cancelled = true;
        {
            // The lock the file's rename is decided under: a rename under way ends first, and none
            // is made after this.
            std::lock_guard lock(mutex);
        }
        end("cancelled");
    }

    std::size_t heldBytes() const override {
        std::lock_guard lock(mutex);
        return held;
    }

    // One queue writes every archive file, in turn: never the session's, and two builds of one
    // page never write its file at once.
    static foundation::DispatchQueue& writers() {
        static const auto queue = foundation::DispatchQueue::make("WebArchiveWriter");
        return *queue;
    }
};

}  // namespace

std::vector<std::string> styleSheetURLs(std::string_view css) {
    std::vector<std::string> found;
    // Looked for in place, without a lowered copy: a style sheet may be megabytes long.
    auto nextUrl = [&](std::size_t from) {
        for (std::size_t i = from; i + 4 <= css.size(); ++i) {
            if (css[i + 3] == '(' && std::tolower(static_cast<unsigned char>(css[i])) == 'u' &&
                std::tolower(static_cast<unsigned char>(css[i + 1])) == 'r' &&
                std::tolower(static_cast<unsigned char>(css[i + 2])) == 'l') {
                return i;
            }
        }
        return std::string_view::npos;
    };
    std::size_t at = 0;
    while ((at = nextUrl(at)) != std::string_view::npos) {
        std::size_t i = at + 4;
        while (i < css.size() && std::isspace(static_cast<unsigned char>(css[i]))) ++i;
        std::string reference;
        if (i < css.size() && (css[i] == '"' || css[i] == '\'')) {
            const char quote = css[i];
            const auto end = css.find(quote, i + 1);
            if (end == std::string::npos) break;
            reference = std::string(css.substr(i + 1, end - i - 1));
            at = end + 1;
        } else {
            const auto end = css.find(')', i);
            if (end == std::string::npos) break;
            reference = std::string(css.substr(i, end - i));
            while (!reference.empty() && std::isspace(static_cast<unsigned char>(reference.back()))) reference.pop_back();
            at = end + 1;
        }
        if (reference.empty() || lowercase(reference).rfind("data:", 0) == 0) continue;
        found.push_back(std::move(reference));
    }
    return found;
}

std::optional<std::string> pageProblem(const std::string& requestedURL, const foundation::HTTPURLResponse& response,
                                       std::string_view body, const HtmlParseBounds& bounds) {
    const std::string address = response.url.empty() ? requestedURL : response.url;
    if (!isSameOrigin(address, requestedURL)) return "redirected to " + address + ", another site";
    if (response.statusCode < 200 || response.statusCode > 299) return "status " + std::to_string(response.statusCode);
    const auto contentType = response.value("Content-Type");
    const std::string media = contentType ? mediaTypeOf(*contentType) : std::string();
    if (media != "text/html" && media != "application/xhtml+xml") {
        return "not an HTML page (" + (media.empty() ? std::string("no content type") : media) + ")";
    }
    const std::string charset = contentType ? charsetOf(*contentType) : std::string();
    if (charset == "us-ascii" || charset == "ascii") {
        if (!std::all_of(body.begin(), body.end(), [](char c) { return c > 0 && static_cast<unsigned char>(c) < 0x80; })) {
            return "not ASCII text";
        }
    } else if (!charset.empty() && charset != "utf-8" && charset != "utf8") {
        return "text in " + charset + ", not UTF-8";
    } else if (!isUtf8Text(body)) {
        return "not UTF-8 text";
    }
    const HtmlPageShape shape = htmlPageShape(body, bounds);
    if (auto problem = parseProblem(shape.end, bounds)) return problem;
    if (!shape.headOrBody) return "no document with a head or a body";
    return std::nullopt;
}

std::optional<std::string> subresourceProblem(const std::string& requestedURL, SubresourceKind kind,
                                              const foundation::HTTPURLResponse& response, const std::string& mimeType) {
    const std::string address = response.url.empty() ? requestedURL : response.url;
    if (!isSameOrigin(address, requestedURL)) return "redirected to " + address + ", another site";
    const std::string type = lowercase(mimeType);
    bool expected = false;
    switch (kind) {
        case SubresourceKind::styleSheet: expected = type == "text/css"; break;
        case SubresourceKind::image:
            expected = type.starts_with("image/") || type.starts_with("font/") || type == "application/font-woff" ||
                       type == "application/x-font-woff" || type == "application/vnd.ms-fontobject";
            break;
        case SubresourceKind::script:
            expected = type == "application/javascript" || type == "text/javascript" || type == "application/x-javascript" ||
                       type == "application/ecmascript" || type == "text/ecmascript";
            break;
    }
    if (!expected) {
        static constexpr const char* kinds[] = {"a style sheet", "an image", "a script"};
        return std::string("answered with ") + (type.empty() ? "no type" : type) + ", not " + kinds[static_cast<int>(kind)];
    }
    return std::nullopt;
}

std::shared_ptr<WebArchiveBuild> buildWebArchive(const std::string& url, WebArchiveBuildOptions options,
                                                 WebArchiveCompletion completion) {
    auto build = std::make_shared<Build>();
    options.maximumArchiveBytes = std::min(options.maximumArchiveBytes, maximumArchiveBytes);
    options.maximumResponseBytes = std::min(options.maximumResponseBytes, maximumResponseBytes);
    options.maximumSubresources = std::min(options.maximumSubresources, maximumSubresources);
    build->options = std::move(options);
    build->completion = std::move(completion);
    if (!isFetchable(url)) {
        build->end("unsupported URL: " + url);
        return build;
    }
    build->page = withoutFragment(url);
    {
        std::lock_guard lock(build->mutex);
        build->requested.insert(build->page);
        const std::size_t room = build->reserveRoom(build->page);
        if (room == 0) {
            build->errors.push_back("not archived: " + build->page + ": no room within " + bytesText(build->options.maximumArchiveBytes));
            build->finishIfDone()();
            return build;
        }
        build->fetch(build->page, room, [raw = build.get()](foundation::Data&& data, const foundation::HTTPURLResponse& response,
                                                            std::unique_lock<std::mutex>& lock) -> std::size_t {
            const std::string_view html(reinterpret_cast<const char*>(data.data()), data.size());
            const std::string address = response.url.empty() ? raw->page : response.url;
            // The page is read without the build's lock, which a cancel or the time-out takes:
            // they never wait for a reading, which stops at its next piece once they came. The
            // page's answer is the completion's own meanwhile.
            HtmlParseBounds bounds;
            bounds.stop = [raw] { return raw->cancelled.load() || raw->ended.load(); };
            bounds.maximumCpuSeconds = raw->options.maximumSeconds;
            // Counted as under way while it is read: nothing finishes the build meanwhile.
            ++raw->inFlight;
            lock.unlock();
            if (raw->options.readingPage) raw->options.readingPage();
            auto problem = pageProblem(raw->page, response, html, bounds);
            std::optional<HtmlSummary> summary;
            if (!problem) {
                summary = summarizeHtml(html, address, bounds);
                problem = parseProblem(summary->end, bounds);
            }
            lock.lock();
            --raw->inFlight;
            if (raw->finished) return 0;
            if (problem) {
                raw->errors.insert(raw->errors.begin(), "not archived: " + raw->page + ": " + *problem);
                return 0;
            }
            if (raw->options.acceptsPage && !raw->options.acceptsPage(response.addressesOrURL())) {
                std::string way;
                for (const auto& address : response.addressesOrURL()) way += (way.empty() ? "" : " -> ") + address;
                raw->errors.insert(raw->errors.begin(), "not archived: " + raw->page + ": came by way of " + way +
                                                            ", not a page to keep");
                return 0;
            }
            const std::size_t entry = archiveEntryBytes(address.size(), data.capacity());
            raw->archive.mainResource = WebResource{address, std::move(data), "text/html", "UTF-8", ""};
            raw->pageKept = true;
            for (const auto& sheet : summary->styleSheets) raw->fetchSubresource(sheet, SubresourceKind::styleSheet);
            for (const auto& image : summary->images) raw->fetchSubresource(image, SubresourceKind::image);
            if (raw->options.includeJavaScript) {
                for (const auto& script : summary->scripts) raw->fetchSubresource(script, SubresourceKind::script);
            }
            return entry;
        });
    }
    foundation::DispatchQueue::main().asyncAfter(build->options.maximumSeconds, [weak = std::weak_ptr<Build>(build)] {
        if (auto alive = weak.lock()) alive->end("timed out after " + std::to_string(static_cast<int>(alive->options.maximumSeconds)) + " s");
    });
    return build;
}

}  // namespace web
