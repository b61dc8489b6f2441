#include "vantelo/services/SystemBrowser.h"

#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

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

namespace {

// A person who tapped a link and sees no browser learns why, as the program says its other
// problems: one line on stderr (from the main queue, whatever thread found it).
void sayNotOpened(const std::string& url, const std::string& why) {
    const std::string line = "vantelo: the link " + url + " could not be opened: " + why;
    foundation::log("❌ " + line);
    foundation::RunLoop::main().post([line] { std::cerr << line << std::endl; });
}

}  // namespace

bool SystemBrowser::open(const std::string& url) {
    if (!isValidWebUrl(url)) {
        foundation::log("❌ Not opening \"" + url + "\": not a web URL");
        return false;
    }
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ); error != 0) {
        sayNotOpened(url, error == ENOENT ? program + " is not installed (package xdg-utils)"
                                          : program + " could not be started (" + std::strerror(error) + ")");
        return false;
    }
    // The opener returns quickly; reap it without holding up the caller. It fails when it
    // finds no browser.
    std::thread([pid, url, program] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            sayNotOpened(url, program + " ended with status " + std::to_string(WEXITSTATUS(status)) + " (is a web browser installed?)");
        } else if (WIFSIGNALED(status)) {
            sayNotOpened(url, program + " ended on signal " + std::to_string(WTERMSIG(status)));
        }
    }).detach();
    return true;
}

}  // namespace vantelo
