// Loaded into the program (LD_PRELOAD) by tests that need a resolver that never answers, as a
// name server that has gone silent would: the lookup of every name ending in ".unanswered.test"
// blocks for good, in curl's resolver thread and the WebSocket client's lookup alike, after one
// line on standard error that tells the test it has begun. Other names go to the C library.
#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <string>
#include <string_view>

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
    if (node && std::string_view(node).ends_with(".unanswered.test")) {
        const std::string line = std::string("name lookup left unanswered: ") + node + "\n";
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
        // A signal handled on this thread ends pause(); the lookup goes on not answering.
        for (;;) ::pause();
    }
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto next = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return next ? next(node, service, hints, result) : EAI_SYSTEM;
}
