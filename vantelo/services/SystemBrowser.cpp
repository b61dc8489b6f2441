#include "vantelo/services/SystemBrowser.h"

#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "platform/foundation/Log.h"

extern char** environ;

namespace vantelo {

bool SystemBrowser::isValidWebUrl(const std::string& url) {
    if (url.empty() || std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c >= 0x7f; }))
        return false;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    char* scheme = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return false;
    std::string text(scheme);
    curl_free(scheme);
    // The text itself must name the scheme; curl would otherwise complete it.
    return (text == "http" || text == "https") && url.rfind(text + "://", 0) == 0;
}

bool SystemBrowser::open(const std::string& url) {
    if (!isValidWebUrl(url)) {
        foundation::log("❌ Not opening \"" + url + "\": not a web URL");
        return false;
    }
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        foundation::log("❌ Could not start " + program + " for " + url);
        return false;
    }
    // The opener returns quickly; reap it without holding up the caller.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace vantelo
