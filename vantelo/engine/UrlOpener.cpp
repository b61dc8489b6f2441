/*
 * Checks that a link is an absolute http(s) URL and records it in a process-wide list under a
 * mutex. Unless the dispatch queues run by hand, it then spawns the desktop opener with the link.
 * openedUrls reads back a copy of that list.
 */
#include "vantelo/engine/UrlOpener.h"

#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"

extern char** environ;

namespace vantelo {
namespace {

struct Record {
    std::mutex mutex;
    std::vector<std::string> urls;
};

foundation::SharedInstance<Record> record([] { return std::make_shared<Record>(); });

void launch(const std::string& url) {
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp looks the program up on PATH and passes the URL as its own argv entry, along
    // with the current environment.
    int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        foundation::log("❌ Could not start " + program + " for " + url);
        return;
    }
    // The opener returns quickly; reap it without holding up the caller.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace

bool UrlOpener::isValidWebUrl(const std::string& url) {
    // What the platform's URL parser accepts: printable ASCII only, no blanks.
    if (url.empty() || std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c >= 0x7f; }))
        return false;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    char* scheme = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return false;
    std::string text(scheme);
    curl_free(scheme);
    // curl completes a URL without a scheme; the text itself must name it.
    return (text == "http" || text == "https") && url.rfind(text + "://", 0) == 0;
}

bool UrlOpener::open(const std::string& url) {
    if (!isValidWebUrl(url)) {
        foundation::log("❌ Not opening \"" + url + "\": not a web URL");
        return false;
    }
    {
        // The pointer is taken once, so the mutex that is locked and the list that is appended to
        // belong to the same Record.
        auto current = record.pointer();
        std::lock_guard lock(current->mutex);
        // The link is recorded before launching, and it stays recorded even if the spawn fails.
        current->urls.push_back(url);
    }
    if (!foundation::DispatchQueue::manualMode()) launch(url);
    return true;
}

std::vector<std::string> UrlOpener::openedUrls() {
    auto current = record.pointer();
    std::lock_guard lock(current->mutex);
    // Returns a copy made under the lock, so the caller never sees the list change.
    return current->urls;
}

}  // namespace vantelo
