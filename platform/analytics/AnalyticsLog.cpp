#include "platform/analytics/AnalyticsLog.h"

#include <iostream>
#include <mutex>

#include "platform/foundation/Date.h"
#include "platform/foundation/Paths.h"

namespace analytics {
namespace {
std::mutex fileMutex;
bool reported = false;
// As the diagnostic log: a phone sends its reports and forgets them, so the file keeps only the
// recent ones.
constexpr std::uintmax_t maximumFileSize = 1u << 20;
}  // namespace

std::filesystem::path AnalyticsLog::file() { return foundation::dataDirectory() / "analytics.jsonl"; }

void AnalyticsLog::append(const std::string& service, const std::string& call, nlohmann::ordered_json arguments) {
    nlohmann::ordered_json entry;
    entry["time"] = foundation::Date::now().timeIntervalSince1970;
    entry["service"] = service;
    entry["call"] = call;
    if (arguments.is_object()) {
        for (auto& [key, value] : arguments.items()) entry[key] = std::move(value);
    }
    // Texts from outside may be invalid UTF-8: they are written with replacement characters
    // rather than refused.
    std::string line = entry.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::lock_guard lock(fileMutex);
    auto path = file();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!foundation::appendBounded(path, line + "\n", maximumFileSize) && !reported) {
        reported = true;
        if (!foundation::isDataDirectoryUnusable()) {
            std::cerr << "vantelo: the analytics reports cannot be written to " << path.string()
                      << "; they are kept in memory only\n";
        }
    }
}

}  // namespace analytics
