#pragma once
// The system's web browser, as the host hands it the links the application opens
// (`ui::Application::setURLOpener(&vantelo::SystemBrowser::open)`). The link goes to the
// desktop's opener ("xdg-open") as one argument of a spawned process, never through a shell,
// and only an absolute http(s) URL is handed over at all: the text of a link can never run a
// command or open a local file.
#include <string>

namespace vantelo {

class SystemBrowser {
public:
    SystemBrowser() = delete;

    // What the platform's URL parser accepts as a web link: printable ASCII without blanks, an
    // absolute http(s) URL with a host.
    static bool isValidWebUrl(const std::string& url);

    // Starts the opener for `url`; false when it is no valid web URL or could not be started.
    // When it cannot be started, or ends unsuccessfully (no browser), one line on stderr says so.
    static bool open(const std::string& url);
};

}  // namespace vantelo
