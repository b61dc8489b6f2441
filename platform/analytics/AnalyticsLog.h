#pragma once
// The file through which a person can follow what the application reports: every call the two
// analytics clients receive is appended to "analytics.jsonl" in the data folder, one JSON object
// per line ({"time": s since 1970, "service": ..., "call": ..., and the call's arguments}). At
// 1 MiB the file becomes "analytics.jsonl.1" (replacing the one before), so the two never pass
// 2 MiB.
// Appending never fails towards the caller: a file that cannot be written is reported once on
// standard error and the entries are kept in memory only. Safe from any thread.
#include <filesystem>

#include <nlohmann/json.hpp>

namespace analytics {

class AnalyticsLog {
public:
    static void append(const std::string& service, const std::string& call, nlohmann::ordered_json arguments);
    static std::filesystem::path file();
};

}  // namespace analytics
