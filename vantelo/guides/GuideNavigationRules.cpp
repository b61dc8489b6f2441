/*
 * Decides what the guide web view does with each navigation, using its own copies of the site
 * root, the list of let-through hosts and the caches folder. It also decides whether a chain of
 * redirects ends on a page that is shown as a guide. decide is the single rule, isGuidePage and
 * isArchiveFile feed it, and showsAsGuide applies it to every address in a chain.
 */
#include "vantelo/guides/GuideNavigationRules.h"

#include "platform/foundation/Paths.h"
#include "platform/web/HtmlDocument.h"
#include "vantelo/guides/Guide.h"
#include "vantelo/guides/WebArchiveService.h"
#include "vantelo/services/Configuration.h"

namespace vantelo {
namespace {

// `host` is `entry` or lies under it ("www.videohost.com" under "videohost.com").
bool matchesHost(const std::string& host, const std::string& entry) {
    if (host.empty() || entry.empty()) return false;
    if (host == entry) return true;
    return host.size() > entry.size() && host.ends_with(entry) && host[host.size() - entry.size() - 1] == '.';
}

// A file of the caches folder whose name carries the archive marker.
bool isCacheFile(const web::URLParts& parts, const std::filesystem::path& cachesFolder) {
    if (parts.scheme != "file") return false;
    const auto path = std::filesystem::path(parts.path).lexically_normal();
    const auto relative = path.lexically_relative(cachesFolder.lexically_normal());
    // Both paths are normalized first, so ".." steps are resolved; the result must be one name
    // directly in the folder, so "<caches>/a/b" and anything outside the folder are refused.
    if (relative.empty() || *relative.begin() == ".." || relative.has_parent_path()) return false;
    return path.filename().string().find(WebArchiveService::CACHE_MARKER) != std::string::npos;
}

}  // namespace

GuideNavigationRules GuideNavigationRules::current() {
    return GuideNavigationRules{guideSiteRoot(), configuredIgnoredHosts(), foundation::cachesDirectory()};
}

std::vector<std::string> GuideNavigationRules::configuredIgnoredHosts() {
    const auto& configuration = Configuration::shared();
    // "about:" is a marker: decide skips it when matching hosts, since about:blank and
    // about:srcdoc are already allowed earlier.
    return {configuration.guideVideoHost(), configuration.guideAdvertisingHost(), "about:"};
}

bool GuideNavigationRules::isGuidePage(const std::string& url) const {
    const auto parts = web::splitURL(url);
    const auto root = web::splitURL(siteRoot);
    // "/guides" anywhere in the path counts, so the overview's "/guides/" and "/guides-de/" both
    // pass.
    return parts && root && (parts->scheme == "http" || parts->scheme == "https") && web::isSameOrigin(*parts, *root) &&
           parts->path.find("/guides") != std::string::npos;
}

GuideNavigationRules::Decision GuideNavigationRules::decide(const std::optional<std::string>& url, bool mainFrame) const {
    if (!url) return Decision::allow;
    if (*url == "about:blank" || *url == "about:srcdoc") return Decision::allow;
    if (isGuidePage(*url) || isArchiveFile(*url)) return Decision::allowWithHaptic;
    const auto parts = web::splitURL(*url);
    const auto root = web::splitURL(siteRoot);
    // An unparsable URL is never a site link, so in a main frame it is handed to the system.
    const bool siteLink = parts && root && web::isSameOrigin(*parts, *root);
    if (parts) {
        for (const auto& entry : ignoredHosts) {
            if (entry != "about:" && matchesHost(parts->host, entry)) return Decision::allow;
        }
    }
    // A frame the page embeds is never opened outside: a person did not ask for it.
    if (!mainFrame) return Decision::cancel;
    return siteLink ? Decision::cancelOpenSite : Decision::cancelOpenSystem;
}

bool GuideNavigationRules::isArchiveFile(const std::string& url) const {
    const auto parts = web::splitURL(url);
    return parts && isCacheFile(*parts, cachesFolder);
}

bool GuideNavigationRules::showsAsGuide(const std::vector<std::string>& addresses) const {
    if (addresses.empty() || !isGuidePage(addresses.back())) return false;
    for (const auto& address : addresses) {
        const auto decision = decide(address, true);
        // Each address is judged as if it were in the main frame; a single address that would be
        // cancelled rules out the whole chain.
        if (decision != Decision::allow && decision != Decision::allowWithHaptic) return false;
    }
    return true;
}

}  // namespace vantelo
