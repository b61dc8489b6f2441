#pragma once
// Opens web links outside the application, in the system's browser. The link is handed to the
// desktop's opener ("xdg-open") as one argument of a spawned process, never through a shell, and
// only http(s) links are handed over at all: the text of a link can never run a command or open
// a local file.
//
// Every link opened is also recorded, in order, so that tests can assert on it. While the
// dispatch queues run by hand (in tests) nothing is launched.
#include <string>
#include <vector>

namespace vantelo {

class UrlOpener {
public:
    UrlOpener() = delete;

    // False, and nothing opened, when `url` is not a valid absolute http(s) URL.
    static bool open(const std::string& url);
    static bool isValidWebUrl(const std::string& url);

    // The links opened since the start of the run (or of the test).
    static std::vector<std::string> openedUrls();
};

}  // namespace vantelo
