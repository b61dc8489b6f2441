#include "platform/foundation/Log.h"

#include <fstream>
#include <mutex>

#include "platform/foundation/Paths.h"

namespace foundation {
namespace {
std::mutex logMutex;
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
}  // namespace

bool isDevelopmentBuild() {
#ifdef VANTELO_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
}

void log(std::string_view line) {
    if (!isDevelopmentBuild()) return;
    std::lock_guard lock(logMutex);
    std::string text(line);
    if (sink()) {
        sink()(text);
        return;
    }
    std::ofstream out(dataDirectory() / "diagnostic.log", std::ios::app);
    if (out) out << text << '\n';
}

void setLogSink(std::function<void(const std::string&)> s) {
    std::lock_guard lock(logMutex);
    sink() = std::move(s);
}

}  // namespace foundation
