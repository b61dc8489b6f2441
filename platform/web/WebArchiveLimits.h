#pragma once
// The one set of limits for web archives: what the builder writes, `WebArchive::read` reads and
// the web view loads from a file are bounded by the same figures, so that an archive written is
// always one that can be read back and shown.
#include <cstddef>

namespace web {

// Largest web archive file, in bytes: the builder writes none larger, the reader and the web
// view refuse a larger file. A guide page with its style sheets, scripts and images is some
// hundreds of kilobytes to a few megabytes; 16 MiB leaves room for large photographs while a
// refresh of several archives at once (three, WebArchiveService) stays below 50 MiB.
inline constexpr std::size_t maximumArchiveBytes = 16 * 1024 * 1024;

// Largest single response the builder keeps (the page, a style sheet, an image, a script), in
// bytes: far more than a page's photograph needs. A build reserves this much (and the entry's
// overhead) for each transfer before it starts, so three run side by side within one archive's
// limit.
inline constexpr std::size_t maximumResponseBytes = 4 * 1024 * 1024;

// Most subresources one archive holds.
inline constexpr std::size_t maximumSubresources = 200;

// Longest a build may take, in the run loop's seconds, before it gives up without an archive.
inline constexpr double maximumBuildSeconds = 60;

// What one resource of an archive costs in the file beyond its data, in bytes, at most: its
// dictionary, the five keys, the references between objects and the offset table, with the MIME
// type (capped at `maximumMimeTypeLength`), plus two bytes per character of its address (a text
// with one character outside ASCII is written in UTF-16). The builder counts this for every
// resource it keeps, so the archive it writes stays within `maximumArchiveBytes`.
inline constexpr std::size_t archiveEntryOverhead = 1024;
inline constexpr std::size_t maximumMimeTypeLength = 127;
inline constexpr std::size_t archiveEntryBytes(std::size_t urlLength, std::size_t dataLength) {
    return archiveEntryOverhead + 2 * urlLength + dataLength;
}

}  // namespace web
