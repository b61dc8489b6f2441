#include "platform/web/WebArchiveBuilder.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URLSession.h"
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
        if (auto media = mediaTypeOf(*type); !media.empty()) return media;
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

// Shared by the transfers of one build. Transfers complete on the session's queue, the time-out
// on the main queue: the mutex keeps the single completion single.
struct Build : std::enable_shared_from_this<Build> {
    WebArchiveBuildOptions options;
    WebArchiveCompletion completion;
    std::mutex mutex;
    bool finished = false;
    std::size_t outstanding = 0;
    WebArchive archive;
    std::vector<std::string> errors;
    std::set<std::string> requested;
    std::size_t subresourceCount = 0;
    // Weak: a task's completion holds the build, and the session holds the task while it runs.
    std::vector<std::weak_ptr<foundation::URLSessionDataTask>> tasks;

    using Received = std::function<void(const foundation::Data&, const foundation::HTTPURLResponse&)>;

    // Caller holds the mutex.
    void fetch(const std::string& url, Received received) {
        ++outstanding;
        foundation::URLRequest request(url, foundation::URLRequest::CachePolicy::reloadIgnoringLocalCacheData,
                                       options.maximumSeconds);
        request.allHTTPHeaderFields.emplace_back("Cache-Control", "no-cache");
        request.maximumResponseBytes = options.maximumResponseBytes;
        auto task = foundation::URLSession::shared().dataTask(
            request, [self = shared_from_this(), url, received = std::move(received)](auto data, auto response, auto error) {
                std::lock_guard lock(self->mutex);
                if (self->finished) return;
                --self->outstanding;
                if (error) {
                    self->errors.push_back("request failed: " + url + ": " + error->description);
                } else if (!response || response->statusCode >= 400) {
                    self->errors.push_back("request failed: " + url + ": status " +
                                           std::to_string(response ? response->statusCode : 0));
                } else if (data && data->size() > self->options.maximumResponseBytes) {
                    self->errors.push_back("request failed: " + url + ": larger than " +
                                           std::to_string(self->options.maximumResponseBytes) + " bytes");
                } else {
                    received(data ? *data : foundation::Data{}, *response);
                }
                self->completeIfDone();
            });
        tasks.push_back(task);
        task->resume();
    }

    // Caller holds the mutex.
    void fetchSubresource(const std::string& url, bool styleSheet) {
        if (!isFetchable(url)) return;  // file:, data:, javascript: are never read
        const std::string key = withoutFragment(url);
        if (!requested.insert(key).second) return;
        if (subresourceCount >= options.maximumSubresources) {
            errors.push_back("too many resources: " + key + " left out");
            return;
        }
        ++subresourceCount;
        fetch(key, [this, key, styleSheet](const foundation::Data& data, const foundation::HTTPURLResponse& response) {
            archive.subresources.push_back(WebResource{key, data, mimeTypeOf(response, key), {}, {}});
            if (!styleSheet) return;
            const std::string base = response.url.empty() ? key : response.url;
            for (const auto& reference : styleSheetURLs(std::string(data.begin(), data.end()))) {
                if (auto resolved = resolveURL(base, reference)) fetchSubresource(*resolved, false);
            }
        });
    }

    // Caller holds the mutex.
    void completeIfDone() {
        if (finished || outstanding != 0) return;
        finished = true;
        std::optional<std::string> bytes;
        if (!archive.mainResource.url.empty()) bytes = archive.writeBinary();
        foundation::DispatchQueue::main().async(
            [completion = std::move(completion), bytes = std::move(bytes), errors = errors] { completion(bytes, errors); });
    }

    void timeOut() {
        std::vector<std::weak_ptr<foundation::URLSessionDataTask>> running;
        {
            std::lock_guard lock(mutex);
            if (finished) return;
            finished = true;
            running = tasks;
            errors.push_back("timed out after " + std::to_string(static_cast<int>(options.maximumSeconds)) + " s");
            foundation::DispatchQueue::main().async(
                [completion = std::move(completion), errors = errors] { completion(std::nullopt, errors); });
        }
        for (const auto& weak : running) {
            if (auto task = weak.lock()) task->cancel();
        }
    }
};

}  // namespace

std::vector<std::string> styleSheetURLs(const std::string& css) {
    std::vector<std::string> found;
    const std::string lower = lowercase(css);
    std::size_t at = 0;
    while ((at = lower.find("url(", at)) != std::string::npos) {
        std::size_t i = at + 4;
        while (i < css.size() && std::isspace(static_cast<unsigned char>(css[i]))) ++i;
        std::string reference;
        if (i < css.size() && (css[i] == '"' || css[i] == '\'')) {
            const char quote = css[i];
            const auto end = css.find(quote, i + 1);
            if (end == std::string::npos) break;
            reference = css.substr(i + 1, end - i - 1);
            at = end + 1;
        } else {
            const auto end = css.find(')', i);
            if (end == std::string::npos) break;
            reference = css.substr(i, end - i);
            while (!reference.empty() && std::isspace(static_cast<unsigned char>(reference.back()))) reference.pop_back();
            at = end + 1;
        }
        if (reference.empty() || lowercase(reference).rfind("data:", 0) == 0) continue;
        found.push_back(std::move(reference));
    }
    return found;
}

void buildWebArchive(const std::string& url, WebArchiveBuildOptions options, WebArchiveCompletion completion) {
    if (!isFetchable(url)) {
        foundation::DispatchQueue::main().async(
            [completion = std::move(completion), url] { completion(std::nullopt, {"unsupported URL: " + url}); });
        return;
    }
    auto build = std::make_shared<Build>();
    build->options = options;
    build->completion = std::move(completion);
    const std::string page = withoutFragment(url);
    {
        std::lock_guard lock(build->mutex);
        build->requested.insert(page);
        build->fetch(page, [raw = build.get(), page](const foundation::Data& data,
                                                    const foundation::HTTPURLResponse& response) {
            const std::string address = response.url.empty() ? page : response.url;
            raw->archive.mainResource = WebResource{address, data, "text/html", "UTF-8", ""};
            const auto summary = summarizeHtml(std::string(data.begin(), data.end()), address);
            for (const auto& sheet : summary.styleSheets) raw->fetchSubresource(sheet, true);
            for (const auto& image : summary.images) raw->fetchSubresource(image, false);
            if (raw->options.includeJavaScript) {
                for (const auto& script : summary.scripts) raw->fetchSubresource(script, false);
            }
        });
    }
    foundation::DispatchQueue::main().asyncAfter(options.maximumSeconds, [weak = std::weak_ptr<Build>(build)] {
        if (auto alive = weak.lock()) alive->timeOut();
    });
}

}  // namespace web
