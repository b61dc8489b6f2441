/*
 * Turns a stream of notification chunks into one two-line reply. Bytes collect in `received_`
 * until they form whole UTF-8 text; the text then goes to the first line until its "\r\n" and to
 * the second line after it. A "\r\n" in the second line completes the reply: white space is
 * stripped into `reply_` and the buffers are emptied. `valueText` and `value` then pull the number
 * out of that reply, and the 512-byte bound and `drop` keep a bad stream from growing.
 */
#include "vantelo/devmode/HiokiReplyAssembler.h"

#include <cstdint>
#include <limits>

#include "platform/foundation/NumberText.h"

namespace vantelo {
namespace {

enum class Utf8 { valid, incomplete, invalid };

// Whether `bytes` is UTF-8 text, or text whose last character is still missing bytes (it may
// arrive with the next notification), or neither.
Utf8 classify(const std::vector<std::uint8_t>& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        std::size_t length = 0;
        std::uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // no overlong forms
            if (lead == 0xED) high = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
        } else {
            // A lead byte of 0x80–0xC1 (a continuation byte, or an overlong two-byte start) or
            // above 0xF4 can never begin a character.
            return Utf8::invalid;
        }
        for (std::size_t k = 1; k < length; ++k) {
            // Running out of bytes can only happen at the buffer's end. For example, E2 82 is a
            // three-byte character still waiting for its third byte, so the result is incomplete,
            // while E2 41 is invalid.
            if (i + k >= bytes.size()) return Utf8::incomplete;
            const std::uint8_t next = bytes[i + k];
            const std::uint8_t min = k == 1 ? low : 0x80;
            const std::uint8_t max = k == 1 ? high : 0xBF;
            if (next < min || next > max) return Utf8::invalid;
        }
        i += length;
    }
    return Utf8::valid;
}

// The code point starting at `text[i]` and its length in bytes; a byte that does not start a
// whole UTF-8 character stands for itself.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k])); };
    const char32_t lead = byte(0);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // ASCII, a continuation byte in lead position, and a character cut off by the end of the text
    // each count as one byte standing for itself.
    if (lead < 0x80 || lead < 0xC0 || i + length > text.size()) return {lead, 1};
    // For example, C2 A0 gives ((0x02 << 6) | 0x20) = 0xA0, the no-break space, which
    // `isWhiteSpace` then removes.
    if (lead < 0xE0) return {((lead & 0x1F) << 6) | (byte(1) & 0x3F), 2};
    if (lead < 0xF0) return {((lead & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F), 3};
    return {((lead & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F), 4};
}

// Unicode's White_Space property: blanks, tabs and every kind of line end.
bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

HiokiReplyAssembler::Result HiokiReplyAssembler::append(const std::vector<std::uint8_t>& bytes) {
    received_.insert(received_.end(), bytes.begin(), bytes.end());
    // The whole buffer is checked again on every call, so a character split across two
    // notifications becomes valid once its last bytes arrive.
    switch (classify(received_)) {
        case Utf8::incomplete:
            // Bounds a buffer that keeps ending in an unfinished character.
            if (received_.size() > MAX_REPLY_BYTES) return drop("a reply longer than 512 bytes");
            return Result::waiting;
        case Utf8::invalid:
            return drop("bytes that are not UTF-8 text");
        case Utf8::valid:
            break;
    }
    // Bytes reach the lines only as whole characters, so the line search never sees a cut
    // character.
    const std::string text(received_.begin(), received_.end());
    received_.clear();

    bool complete = false;
    if (crLfCount_ == 0) {
        line1_ += text;
        if (line1_.find("\r\n") != std::string::npos) {
            crLfCount_ = 1;
            // Splits after the first line feed; whatever followed arrived in the same chunk and
            // belongs to the second line. For example, "A\r\nB\r\n" in one chunk gives line1
            // "A\r\n" and line2 "B\r\n", which is complete at once.
            const auto lineFeed = line1_.find('\n');
            line2_ = line1_.substr(lineFeed + 1);
            line1_.resize(lineFeed + 1);
            complete = line2_.find("\r\n") != std::string::npos;
        }
    } else {
        line2_ += text;
        complete = line2_.find("\r\n") != std::string::npos;
    }
    if (!complete) {
        // Bounds two lines that grow without their second "\r\n".
        if (line1_.size() + line2_.size() > MAX_REPLY_BYTES) return drop("a reply longer than 512 bytes");
        return Result::waiting;
    }
    crLfCount_ = CRLF_COUNT_READ_LUX_CMD;
    reply_ = removingWhiteSpace(line1_ + line2_);
    // `reset` leaves `reply_` and `dropReason_` alone, so the finished reply stays readable after
    // the buffers are emptied.
    reset();
    return Result::complete;
}

void HiokiReplyAssembler::reset() {
    crLfCount_ = 0;
    received_.clear();
    line1_.clear();
    line2_.clear();
}

HiokiReplyAssembler::Result HiokiReplyAssembler::drop(std::string reason) {
    dropReason_ = std::move(reason);
    reset();
    return Result::dropped;
}

std::string HiokiReplyAssembler::removingWhiteSpace(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, length] = decode(text, i);
        // Copies the original bytes of every kept character, so a byte standing for itself is kept
        // unchanged.
        if (!isWhiteSpace(c)) kept.append(text.substr(i, length));
        i += length;
    }
    return kept;
}

std::string HiokiReplyAssembler::valueText(std::string_view reply) {
    const auto open = reply.find('[');
    if (open == std::string_view::npos) return {};
    const auto rest = reply.substr(open + 1);
    // For example, "A[12.5,B]" gives "12.5", and "A[7" gives "7".
    return std::string(rest.substr(0, rest.find_first_of(",[")));
}

double HiokiReplyAssembler::value(std::string_view valueText) {
    // Text that `parseDouble` cannot read, including the empty text, gives NaN.
    return foundation::parseDouble(valueText).value_or(std::numeric_limits<double>::quiet_NaN());
}

}  // namespace vantelo
