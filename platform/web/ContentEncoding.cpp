/*
 * Undoes a response body's Content-Encoding in place, within a byte limit. decodeContent splits
 * the header into codings, accepts exactly one gzip or deflate coding, and runs inflateAll twice
 * over the same body. The first pass only adds up the output length against maximumBytes. Once
 * `room` accepts that length, the second pass copies into a buffer reserved at that size.
 * inflateAll drives zlib through a fixed output buffer and reports any failure as a short text,
 * which decodeContent prefixes with the coding's name.
 */
#include "platform/web/ContentEncoding.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace web {
namespace {

enum class Coding { gzip, zlib, rawDeflate };

// Example: " X-GZip " becomes "x-gzip", so coding names match whatever their case or surrounding
// spaces.
std::string lowercaseTrimmed(std::string text) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), isSpace));
    text.erase(std::find_if_not(text.rbegin(), text.rend(), isSpace).base(), text.end());
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Whether the data begin with the two bytes of a zlib header: deflate, a window zlib takes, and
// the check bits.
bool startsWithZlibHeader(const foundation::Data& body) {
    // Example: 0x78 0x9C has method 8 and window value 7, and 0x789C is 30876, which is 31 × 996.
    return body.size() >= 2 && (body[0] & 0x0F) == 8 && (body[0] >> 4) <= 7 && ((body[0] << 8) | body[1]) % 31 == 0;
}

int windowBits(Coding coding) {
    switch (coding) {
        // Adding 16 makes zlib expect a gzip wrapper; a negative value means bare deflate with no
        // header or checksum.
        case Coding::gzip: return MAX_WBITS + 16;
        case Coding::zlib: return MAX_WBITS;
        case Coding::rawDeflate: return -MAX_WBITS;
    }
    return MAX_WBITS;
}

// Inflates `body`, handing each piece of output to `out` (false from it stops with "too long").
// None when the whole body was decoded, to its end and no further.
template <typename Out>
std::optional<std::string> inflateAll(const foundation::Data& body, Coding coding, Out out) {
    z_stream stream{};
    if (inflateInit2(&stream, windowBits(coding)) != Z_OK) return "the decoder could not start";
    // Each inflate call refills this 64 KiB buffer from the start, so `out` must take its bytes
    // before the next call.
    std::array<unsigned char, 64 * 1024> piece{};
    std::size_t offset = 0;
    std::optional<std::string> problem;
    bool ended = false;
    while (!problem) {
        // zlib counts in 32 bits: the body is handed over in parts.
        if (stream.avail_in == 0 && offset < body.size()) {
            // Parts are at most 1 GiB, so avail_in always fits in zlib's uInt; a 3 GiB body goes
            // in as three parts.
            const std::size_t part = std::min<std::size_t>(body.size() - offset, 1u << 30);
            stream.next_in = const_cast<unsigned char*>(body.data() + offset);
            stream.avail_in = static_cast<uInt>(part);
            offset += part;
        }
        stream.next_out = piece.data();
        stream.avail_out = static_cast<uInt>(piece.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = piece.size() - stream.avail_out;
        if (produced > 0 && !out(piece.data(), produced)) {
            problem = "too long";
            break;
        }
        if (status == Z_STREAM_END) {
            // More input remains either in the current part or in parts not yet handed to zlib.
            const bool more = stream.avail_in > 0 || offset < body.size();
            if (!more) {
                ended = true;
                break;
            }
            // A gzip body may hold several members one after another; anything else after the
            // end is not the answer's.
            const unsigned char* next = stream.avail_in > 0 ? stream.next_in : body.data() + offset;
            // Counts the unread bytes of the current part plus those of every part still to come.
            const std::size_t left = stream.avail_in + (body.size() - offset);
            // 0x1F 0x8B are the two bytes that open every gzip member.
            if (coding != Coding::gzip || left < 2 || next[0] != 0x1F || next[1] != 0x8B) {
                problem = "other data after the encoded body";
                break;
            }
            // The reset keeps the window setting, so the next member is decoded the same way and
            // its output follows the previous member's.
            inflateReset(&stream);
            continue;
        }
        // A buffer error with no input left means zlib needs bytes the body does not have. With
        // input still to come, the loop feeds the next part instead.
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && offset >= body.size()) {
            problem = "the encoded body is cut short";
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            problem = "not valid data of its encoding";
        }
    }
    inflateEnd(&stream);
    if (!problem && !ended) problem = "the encoded body is cut short";
    return problem;
}

}  // namespace

std::optional<std::string> decodeContent(const std::string& contentEncoding, foundation::Data& body, std::size_t maximumBytes,
                                         const std::function<bool(std::size_t)>& room) {
    // The codings in the order they were applied, "identity" left out.
    std::vector<std::string> codings;
    std::size_t start = 0;
    // The `<=` lets the text after the last comma count as a token. An empty header runs once,
    // yields an empty token and so no coding.
    while (start <= contentEncoding.size()) {
        auto end = contentEncoding.find(',', start);
        if (end == std::string::npos) end = contentEncoding.size();
        std::string coding = lowercaseTrimmed(contentEncoding.substr(start, end - start));
        if (!coding.empty() && coding != "identity") codings.push_back(std::move(coding));
        start = end + 1;
    }
    if (codings.empty()) {
        // A body with no coding is still held to the limit, though nothing is decoded.
        if (body.size() > maximumBytes) return "larger than " + std::to_string(maximumBytes) + " bytes";
        return std::nullopt;
    }
    if (codings.size() > 1) return "encoded more than once (" + contentEncoding + "), which is not decoded";
    Coding coding;
    if (codings.front() == "gzip" || codings.front() == "x-gzip") {
        coding = Coding::gzip;
    } else if (codings.front() == "deflate") {
        coding = startsWithZlibHeader(body) ? Coding::zlib : Coding::rawDeflate;
    } else {
        return "encoded as " + codings.front() + ", which is not decoded";
    }
    const std::string tooLong = "decoded, longer than " + std::to_string(maximumBytes) + " bytes";

    // The first pass keeps nothing. It stops as soon as the running total passes maximumBytes, so
    // an oversized body is refused without being stored.
    std::size_t length = 0;
    if (auto problem = inflateAll(body, coding, [&](const unsigned char*, std::size_t size) {
            length += size;
            return length <= maximumBytes;
        })) {
        return "encoded as " + codings.front() + ": " + (*problem == "too long" ? tooLong : *problem);
    }
    if (room && !room(length)) return "no room to decode its " + std::to_string(length) + " bytes";
    foundation::Data decoded;
    decoded.reserve(length);
    if (auto problem = inflateAll(body, coding, [&](const unsigned char* data, std::size_t size) {
            // Keeps the second pass from growing the buffer beyond the length the first pass
            // measured.
            if (decoded.size() + size > length) return false;
            decoded.insert(decoded.end(), data, data + size);
            return true;
        })) {
        return "encoded as " + codings.front() + ": " + *problem;
    }
    // `body` is replaced only here; after any refusal it keeps the bytes as sent.
    body = std::move(decoded);
    return std::nullopt;
}

}  // namespace web
