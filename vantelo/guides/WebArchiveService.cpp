#include "vantelo/guides/WebArchiveService.h"

#include <ctime>
#include <system_error>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/web/HtmlDocument.h"
#include "platform/web/WebArchive.h"
#include "platform/web/WebArchiveBuilder.h"
#include "platform/web/WebView.h"
#include "vantelo/guides/GuideNavigationRules.h"
#include "vantelo/services/LocaleService.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/SettingsKeys.h"
#include "vantelo/support/UserDefaultsAccessors.h"

namespace vantelo {
namespace {

foundation::SharedInstance<WebArchiveService> instance([] { return std::make_shared<WebArchiveService>(); });

// Seven calendar days before `now` in local time, so a change of daylight saving time in between
// still gives the same wall-clock time of day.
foundation::Date sevenDaysBefore(foundation::Date now) {
    const auto seconds = static_cast<std::time_t>(now.timeIntervalSince1970);
    std::tm local{};
    localtime_r(&seconds, &local);
    local.tm_mday -= 7;
    local.tm_isdst = -1;
    const std::time_t limit = std::mktime(&local);
    if (limit == static_cast<std::time_t>(-1)) return foundation::Date{now.timeIntervalSince1970 - 7 * 86'400.0};
    return foundation::Date{static_cast<double>(limit) + (now.timeIntervalSince1970 - static_cast<double>(seconds))};
}

std::string dateText(foundation::Date date) {
    const auto seconds = static_cast<std::time_t>(date.timeIntervalSince1970);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

}  // namespace

WebArchiveService& WebArchiveService::shared() { return instance.get(); }

WebArchiveService::WebArchiveService() {
    for (Guide guide : allGuides) archivingGuides[guide] = false;
    // At the end of the program transfers under way are stopped rather than waited for.
    termination_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::Application::willTerminateNotification, [this](const foundation::Notification&) { cancelArchiving(); });
}

WebArchiveService::~WebArchiveService() {
    for (const auto& [number, build] : builds_) build->cancel();
}

bool WebArchiveService::isOutdated(std::optional<foundation::Date> last, const std::string& storedVersion,
                                   const std::string& storedLanguage, foundation::Date now,
                                   const std::string& appVersion, const std::string& appLanguage) {
    if (last.value_or(foundation::Date{0}) < sevenDaysBefore(now)) return true;
    // Plain text order, character by character: "1.10.0" sorts before "1.9.0".
    if (storedVersion < appVersion) return true;
    // The picker's new language applies only from the next launch, so a cache refreshed in the
    // meantime is in the old one.
    return storedLanguage != appLanguage;
}

void WebArchiveService::updateGuidesCacheIfNeeded() {
    foundation::assertMainQueue("WebArchiveService::updateGuidesCacheIfNeeded");
    if (isRefreshing()) {
        foundation::log("📒 Guides cache refresh already under way; not started again");
        return;
    }
    const auto& defaults = foundation::UserDefaults::standard();
    const foundation::Date last = UserDefaultsAccessors::lastGuidesCacheUpdate(defaults);
    const std::string stored = defaults.string(SettingsKey::lastGuidesCacheUpdateAppVersion).value_or("");
    const std::string storedLanguage = defaults.string(SettingsKey::lastGuidesCacheUpdateLanguage).value_or("");
    const std::string language = LocaleService::shared().appLanguage().key;
    if (!isOutdated(last, stored, storedLanguage, foundation::Date::now(), Util::appVersion(), language)) {
        foundation::log("📒 Guides cache up-to-date 👍. Last app version: " + stored + " Last updated: " + dateText(last));
        return;
    }
    foundation::log("📒 Guides cache outdated. Last app version: " + stored + " Last updated: " + dateText(last) +
                    " Will update now...");
    for (const auto& [guide, archived] : archivingGuides) {
        foundation::log("Will archive Guide: " + name(guide) + " URL: " + guideUrl(guide));
        waitingGuides_.push_back(guide);
    }
    startWaitingGuides();
}

void WebArchiveService::startWaitingGuides() {
    while (refreshBuildsRunning_ < maximumConcurrentBuilds && !waitingGuides_.empty()) {
        const Guide guide = waitingGuides_.front();
        waitingGuides_.pop_front();
        startBuild(guideUrl(guide), guide, true);
    }
}

void WebArchiveService::archive(const std::string& url, std::optional<Guide> guide) {
    foundation::assertMainQueue("WebArchiveService::archive");
    startBuild(web::withoutFragment(url), guide, false);
}

void WebArchiveService::startBuild(const std::string& page, std::optional<Guide> guide, bool forRefresh) {
    // Kept only as the guide view would show it: a page of another origin, or of the site outside
    // the guides (a login page a redirect led to), must never be stored under a guide's name and
    // shown offline as that guide.
    const auto rules = GuideNavigationRules::current();
    if (!rules.showsAsGuide({page})) {
        foundation::log("Not archiving " + page + ": not a guide page of the site");
        return;
    }
    web::WebArchiveBuildOptions options;
    options.includeJavaScript = true;
    options.acceptsPage = [rules](const std::vector<std::string>& addresses) { return rules.showsAsGuide(addresses); };
    // Written by the builder, piece by piece and off the main queue, so that it never holds a
    // second copy of the archive.
    options.file = archiveFileURL(archiveName(page));
    if (forRefresh) ++refreshBuildsRunning_;
    const std::uint64_t number = ++lastBuild_;
    auto build = web::buildWebArchive(
        page, options, [weak = weak_from_this(), page, guide, forRefresh, number](web::WebArchiveResult result) {
            auto self = weak.lock();
            // Cancelled: nothing is written, nothing is counted.
            if (!self || self->builds_.erase(number) == 0) return;
            if (forRefresh) {
                --self->refreshBuildsRunning_;
                self->startWaitingGuides();
            }
            self->archived(page, guide, result);
        });
    builds_.emplace(number, std::move(build));
}

std::size_t WebArchiveService::heldBytes() const {
    std::size_t held = 0;
    for (const auto& [number, build] : builds_) held += build->heldBytes();
    return held;
}

void WebArchiveService::cancelArchiving() {
    if (builds_.empty() && waitingGuides_.empty()) return;
    foundation::log("📒 Archiving cancelled: " + std::to_string(builds_.size()) + " under way, " +
                    std::to_string(waitingGuides_.size()) + " waiting");
    waitingGuides_.clear();
    refreshBuildsRunning_ = 0;
    auto builds = std::move(builds_);
    builds_.clear();
    for (const auto& [number, build] : builds) build->cancel();
}

void WebArchiveService::archived(const std::string& url, std::optional<Guide> guide, const web::WebArchiveResult& result) {
    foundation::log("Archiving URL: " + url);
    if (result.writeFailure) {
        foundation::log("SEVERE ARCHIVE ERROR! " + *result.writeFailure);
        return;
    }
    if (!result.written) {
        if (!result.errors.empty()) foundation::log("ARCHIVE ERROR " + result.errors.front());
        return;
    }
    guideArchived(guide);
    foundation::log("ARCHIVED " + (guide ? name(*guide) : std::string()) + " to: " + fileURL(archiveFileURL(archiveName(url))));
    // An archive without some of its resources shows the page without them offline: each one left
    // out, and why, is said, so that a page that looks wrong in the archive can be explained.
    for (const auto& error : result.errors) foundation::log("ARCHIVE LEFT OUT " + error);
}

void WebArchiveService::guideArchived(std::optional<Guide> guide) {
    if (!guide) return;
    archivingGuides[*guide] = true;
    for (const auto& [each, archived] : archivingGuides) {
        if (!archived) return;
    }
    foundation::log("📒 Guides cache updated successufully ✅");
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setDate(SettingsKey::lastGuidesCacheUpdate, foundation::Date::now());
    defaults.setString(SettingsKey::lastGuidesCacheUpdateAppVersion, Util::appVersion());
    defaults.setString(SettingsKey::lastGuidesCacheUpdateLanguage, LocaleService::shared().appLanguage().key);
}

bool WebArchiveService::loadArchive(web::WebView& webView, const std::optional<std::string>& url) {
    std::optional<std::string> page = webView.url();
    // An archive on show names the archive file, not the page: the page is the one asked for.
    if (page && url && page->starts_with("file:")) page = url;
    if (!page) page = url;
    if (!page) {
        foundation::log("No URL for unarchiving found!");
        return false;
    }
    const std::string name = archiveName(*page);
    const auto file = archiveFileURL(name);
    const std::string address = fileURL(file);
    foundation::log("Looking for archive with URL: " + address);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        foundation::log("No archive for URL " + name);
        return false;
    }
    // A file that cannot be shown counts as none: the reader gets the offline view and its retry
    // instead of an empty page. What takes reading it (a web archive, of a guide) is found by the
    // web view, off the main queue, and decided by the guide view (archivedPageProblem).
    if (auto problem = archiveProblem(file)) {
        foundation::log("Archive for URL " + name + " cannot be shown: " + *problem);
        return false;
    }
    foundation::log("UNARCHIVE URL " + name);
    return webView.loadFileURL(address, address) != nullptr;
}

std::optional<std::string> WebArchiveService::archiveProblem(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return "cannot read it: " + error.message();
    if (size > web::maximumArchiveBytes) return "larger than " + std::to_string(web::maximumArchiveBytes) + " bytes";
    return std::nullopt;
}

std::optional<std::string> WebArchiveService::archivedPageProblem(const std::optional<std::string>& archivedURL) {
    if (!archivedURL) return "not a web archive";
    if (!GuideNavigationRules::current().isGuidePage(*archivedURL)) return "an archive of " + *archivedURL + ", not of a guide of the site";
    return std::nullopt;
}

std::filesystem::path WebArchiveService::archiveFileURL(const std::string& name) const {
    const auto folder = foundation::cachesDirectory();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder / (std::string(CACHE_MARKER) + name + "." + WEB_ARCHIVE_EXTENSION);
}

std::string WebArchiveService::fileURL(const std::filesystem::path& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view("-._~/$!&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 0xF];
        }
    }
    return url;
}

}  // namespace vantelo
