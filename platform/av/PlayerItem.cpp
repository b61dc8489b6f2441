/*
 * Reads an MP4 movie's length without decoding it. The whole file, up to a size cap, is read into
 * memory, and the top-level boxes are walked until the first "moov". Inside it, the "mvhd" box
 * gives a duration in units and a timescale, and their quotient is seconds. Each failure fills
 * `why`, and make turns that into a failed item.
 */
#include "platform/av/PlayerItem.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace av {
namespace {

std::uint64_t bigEndian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    // Most significant byte first: the bytes 00 00 02 58 give 600.
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// The boxes of `data` between `begin` and `end`: calls `visit(type, body, bodySize)` for each until
// it returns true. False when a box's size runs past `end` (a damaged file).
template <typename Visit>
bool forEachBox(const std::vector<unsigned char>& data, std::size_t begin, std::size_t end, Visit visit) {
    std::size_t at = begin;
    // A box header is a 4-byte size and a 4-byte type. When fewer than 8 bytes are left, the walk
    // ends without error.
    while (at + 8 <= end) {
        std::uint64_t size = bigEndian(&data[at], 4);
        const std::string type(reinterpret_cast<const char*>(&data[at + 4]), 4);
        std::size_t header = 8;
        // A size of 1 means a 64-bit size follows the type, which makes a 16-byte header. A size
        // of 0 means the box runs to `end`.
        if (size == 1) {
            if (at + 16 > end) return false;
            size = bigEndian(&data[at + 8], 8);
            header = 16;
        } else if (size == 0) {
            size = end - at;  // to the end of the enclosing box
        }
        // A size smaller than its own header, or one reaching past `end`, marks the data as
        // damaged. Checking before the cast and the addition keeps `at` inside the data.
        if (size < header || size > end - at) return false;
        if (visit(type, at + header, static_cast<std::size_t>(size) - header)) return true;
        at += static_cast<std::size_t>(size);
    }
    return true;
}

}  // namespace

std::optional<double> PlayerItem::readDuration(const std::filesystem::path& path, std::string& why) {
    constexpr std::uintmax_t kLargest = 64 * 1024 * 1024;  // bytes; the help videos are far smaller
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        why = "cannot read " + path.string() + ": " + error.message();
        return std::nullopt;
    }
    // The file is read into one buffer, so this cap bounds the memory used.
    if (size > kLargest) {
        why = path.string() + " is larger than " + std::to_string(kLargest) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
        why = "cannot read " + path.string();
        return std::nullopt;
    }

    std::optional<double> duration;
    bool damaged = false;
    const bool whole = forEachBox(data, 0, data.size(), [&](const std::string& type, std::size_t body, std::size_t length) {
        // Only the first "moov" is examined, because returning true after it stops the outer walk.
        if (type != "moov") return false;
        damaged = !forEachBox(data, body, body + length, [&](const std::string& inner, std::size_t at, std::size_t n) {
            if (inner != "mvhd" || n < 4) return false;
            const int version = data[at];
            // version 0: 4-byte times, timescale, 4-byte duration; version 1: 8-byte times and duration.
            const std::size_t need = version == 1 ? 4 + 8 + 8 + 4 + 8 : 4 + 4 + 4 + 4 + 4;
            // A header too short for its version stops the search with no duration, so the file is
            // reported as having no length.
            if (n < need) return true;
            // Skips the version/flags word and the creation and modification times: 4 + 8 bytes
            // for version 0, 4 + 16 for version 1. A timescale of 600 and 7200 units give 12 s.
            const unsigned char* p = &data[at + 4 + (version == 1 ? 16 : 8)];
            const std::uint64_t timescale = bigEndian(p, 4);
            const std::uint64_t units = bigEndian(p + 4, version == 1 ? 8 : 4);
            if (timescale > 0) duration = static_cast<double>(units) / static_cast<double>(timescale);
            return true;
        });
        return true;
    });
    if (!whole || damaged) {
        why = path.string() + " is not a readable MP4 file (a box runs past its end)";
        return std::nullopt;
    }
    // Covers a missing mvhd, a zero timescale and a zero unit count.
    if (!duration || !std::isfinite(*duration) || *duration <= 0) {
        why = path.string() + " has no movie header with a length";
        return std::nullopt;
    }
    return duration;
}

std::shared_ptr<PlayerItem> PlayerItem::make(const std::filesystem::path& path) {
    std::string why;
    if (auto duration = readDuration(path, why)) return std::make_shared<PlayerItem>(path, Status::readyToPlay, *duration, "");
    return std::make_shared<PlayerItem>(path, Status::failed, 0, why);
}

}  // namespace av
