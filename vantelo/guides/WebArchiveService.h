#pragma once
// Keeps each guide page as a web archive file in the caches folder, so that the guides can be read
// without a network: refreshes all guides when the cache is a week old, was made by an older
// version or in another language, re-archives every page the guide view reads online, and loads a
// page's archive into the guide view when it falls back to it.
//
// A refresh is bounded: a few builds at a time, each holding no more than one archive, so that a
// site of large pages cannot fill the memory; the end of the program cancels every build under way, and
// a cancelled build writes nothing.
//
// Threading: main queue only. The network monitor posts the refresh here; the builder's
// completions and the bookkeeping run here too, so `archivingGuides` needs no lock. The archive
// files are written by the builder on a queue of its own, and read for `loadArchive` off the main
// queue.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/ObserverList.h"
#include "platform/web/HtmlDocument.h"
#include "platform/web/WebArchiveLimits.h"
#include "vantelo/guides/Guide.h"

namespace web {
struct WebArchiveResult;
class WebArchiveBuild;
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
    // Builds of a refresh running at once; the other guides wait for one of them to end. Three
    // keep a refresh of fourteen pages quick on a phone's network while bounding what it holds.
    static constexpr std::size_t maximumConcurrentBuilds = 3;
    // What a refresh holds at most, in bytes: each build holds no more than one archive's limit
    // (the answers it keeps and the room reserved for those under way; it writes its file from
    // them without a copy), and one page at a time is parsed, its tree bounded by the elements a
    // page may have. So the program (some 32 MiB when idle) stays within 100 MB during a refresh.
    static constexpr std::size_t maximumRefreshBytes =
        maximumConcurrentBuilds * web::maximumArchiveBytes + web::maximumHtmlParseBytes;

    ~WebArchiveService();

    // Archives every guide when the cache is outdated (see isOutdated). A refresh still under way
    // is not started again.
    void updateGuidesCacheIfNeeded();
    // Fetches one page (without its fragment) and writes its archive; with a guide, counts it for
    // the refresh. Only an answer the guide view would show as a guide is archived
    // (GuideNavigationRules): every redirect it came by stays in the view, and it ends on a guide.
    void archive(const std::string& url, std::optional<Guide> guide);
    // Completion bookkeeping: once every guide was archived in this run, records the date, the
    // version and the language of the cache.
    void guideArchived(std::optional<Guide> guide);
    // Cancels every build under way and the guides waiting in a refresh: nothing more is
    // written and the refresh date stays as it is. The end of the program calls it.
    void cancelArchiving();
    // Loads the archive of the web view's page (else of `url`) into it. False when there is none,
    // and when the file is larger than an archive may be. The web view reads the file off the main
    // queue; one that is no web archive fails its navigation, and the guide view refuses one of a
    // page that is not a guide of the maker's site (archivedPageProblem).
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
    // Why the archive file cannot be shown, as far as can be told without reading it: none when it
    // is at most `web::maximumArchiveBytes`.
    static std::optional<std::string> archiveProblem(const std::filesystem::path& file);
    // Why an archive whose main resource has the address `archivedURL` (none: not an archive) must
    // not be shown as a guide; none when it is an archive of a guide of the site.
    static std::optional<std::string> archivedPageProblem(const std::optional<std::string>& archivedURL);
    // A file address for a local path, its characters percent-encoded where a URL needs it.
    static std::string fileURL(const std::filesystem::path& path);

    bool isRefreshing() const { return !waitingGuides_.empty() || refreshBuildsRunning_ > 0; }
    // Builds under way (a refresh's and those of pages read online).
    std::size_t buildsUnderWay() const { return builds_.size(); }
    // What the builds under way hold now (web::WebArchiveBuild::heldBytes).
    std::size_t heldBytes() const;

private:
    void startWaitingGuides();
    void startBuild(const std::string& page, std::optional<Guide> guide, bool forRefresh);
    void archived(const std::string& url, std::optional<Guide> guide, const web::WebArchiveResult& result);

    std::deque<Guide> waitingGuides_;       // guides of the refresh not started yet
    std::size_t refreshBuildsRunning_ = 0;  // builds of the refresh not completed yet
    // Builds under way by number; a completion whose build is no longer here was cancelled.
    std::map<std::uint64_t, std::shared_ptr<web::WebArchiveBuild>> builds_;
    std::uint64_t lastBuild_ = 0;
    foundation::Observation termination_;
};

}  // namespace vantelo
