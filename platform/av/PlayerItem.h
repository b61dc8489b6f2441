#pragma once
// What a player plays: one video file. Nothing is decoded; the item reads the movie's length from
// the movie header ("mvhd") of an MP4 file, which is all that playing in virtual time needs.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace av {

class PlayerItem {
public:
    enum class Status { readyToPlay, failed };

    // The item of the file at `path`; a file that is missing or has no readable movie header
    // makes a failed item that says why (error()).
    static std::shared_ptr<PlayerItem> make(const std::filesystem::path& path);

    // The movie's length in seconds, from a movie header; none when it has no readable one.
    static std::optional<double> readDuration(const std::filesystem::path& path, std::string& why);

    PlayerItem(const PlayerItem&) = delete;
    PlayerItem& operator=(const PlayerItem&) = delete;

    const std::filesystem::path& path() const { return path_; }
    Status status() const { return status_; }
    const std::string& error() const { return error_; }
    // Seconds; 0 for a failed item.
    double duration() const { return duration_; }

    PlayerItem(std::filesystem::path path, Status status, double duration, std::string error)
        : path_(std::move(path)), status_(status), duration_(duration), error_(std::move(error)) {}

private:
    std::filesystem::path path_;
    Status status_;
    double duration_;
    std::string error_;
};

}  // namespace av
