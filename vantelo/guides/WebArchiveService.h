#pragma once
// Keeps each guide page as a web archive file in the caches folder, so that the guides can be read
// without a network: refreshes all guides when the cache is a week old, was made by an older
// version or in another language, re-archives every page the guide view reads online, and loads a
// page's archive into the guide view when it falls back to it.
//
// Threading: main queue only. The network monitor posts the refresh here; the builder's
// completions, the bookkeeping and the file writes run here too, so `archivingGuides` needs no lock.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "vantelo/guides/Guide.h"

namespace web {
class WebView;
}

namespace vantelo {

class WebArchiveService : public std::enable_shared_from_this<WebArchiveService> {
public:
    static WebArchiveService& shared();
    WebArchiveService();
    WebArchiveService(const WebArchiveService&) = delete;
    WebArchiveService& operator=(const WebArchiveService&) = delete;

    static constexpr const char* WEB_ARCHIVE_EXTENSION = "webarchive";
    // In every archive file's name; how the guide view recognises navigations into the cache.
    static constexpr const char* CACHE_MARKER = "$cache$";
    // Longest page name that goes into a file name, in bytes.
    static constexpr std::size_t maximumNameLength = 200;

    // Archives every guide when the cache is outdated (see isOutdated). A refresh still under way
    // is not started again.
    void updateGuidesCacheIfNeeded();
    // Fetches one page (without its fragment) and writes its archive; with a guide, counts it for
    // the refresh. Only pages of the maker's site are archived.
    void archive(const std::string& url, std::optional<Guide> guide);
    // Completion bookkeeping: once every guide was archived in this run, records the date, the
    // version and the language of the cache.
    void guideArchived(std::optional<Guide> guide);
    // Loads the archive of the web view's page (else of `url`) into it. False when there is none.
    bool loadArchive(web::WebView& webView, const std::optional<std::string>& url);
    // caches folder / ("$cache$" + the cleaned name + ".webarchive").
    std::filesystem::path archiveFileURL(const std::string& name) const;

    // True once the guide's archive was written in this run; never reset during the run.
    std::map<Guide, bool> archivingGuides;

    // The raw last path segment of `url` (a trailing "/" ignored; query and fragment never count),
    // made safe as part of a file name: "/", "\\", control characters and ".." are replaced by
    // "_", the length is capped; an empty segment (the site's root) is "_".
    static std::string archiveName(const std::string& url);
    // The refresh rule, on the stored values: the date earlier than seven calendar days before
    // `now`, the stored version before the running one in plain text order, or another language.
    static bool isOutdated(std::optional<foundation::Date> last, const std::string& storedVersion,
                           const std::string& storedLanguage, foundation::Date now, const std::string& appVersion,
                           const std::string& appLanguage);
    // Whether `url` is a page of the maker's site (same scheme, host and port as its root).
    static bool isSitePage(const std::string& url);
    // A file address for a local path, its characters percent-encoded where a URL needs it.
    static std::string fileURL(const std::filesystem::path& path);

    bool isRefreshing() const { return refreshesRunning_ > 0; }

private:
    void write(const std::string& url, std::optional<Guide> guide, const std::optional<std::string>& bytes,
               const std::vector<std::string>& errors);

    std::size_t refreshesRunning_ = 0;  // builder runs of the current refresh not yet completed
};

}  // namespace vantelo
