#pragma once
// Where the guide view lets a reader go, and therefore which answers the guide cache may keep as a
// guide: one rule for both, so that a page is shown offline only if the view would have shown it
// online as that guide.
//
// A value: it holds copies of what it decides on (the site's root, the hosts let through, the caches
// folder), so it can be asked from any thread, the URL session's included.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantelo {

struct GuideNavigationRules {
    // What the view does with a navigation.
    enum class Decision { allow, allowWithHaptic, cancelOpenSite, cancelOpenSystem, cancel };

    std::string siteRoot;
    // Hosts whose pages stay in the view (matched exactly or as a parent domain); "about:" lets
    // only about:blank and about:srcdoc through.
    std::vector<std::string> ignoredHosts;
    std::filesystem::path cachesFolder;

    // The rules as configured now. Main queue (it reads the configuration).
    static GuideNavigationRules current();
    // The configured hosts whose pages stay in the view, with "about:".
    static std::vector<std::string> configuredIgnoredHosts();

    Decision decide(const std::optional<std::string>& url, bool mainFrame) const;
    // An http(s) page of the site (scheme, host and port of its root) with "/guides" in its path.
    bool isGuidePage(const std::string& url) const;
    // A file directly inside the caches folder whose name carries the archive marker.
    bool isArchiveFile(const std::string& url) const;
    // Whether the view would show, as a guide, the answer that came by way of `addresses` (the
    // address asked for, then each redirect's target): every one stays in the view, and the last is
    // a guide page.
    bool showsAsGuide(const std::vector<std::string>& addresses) const;
};

}  // namespace vantelo
