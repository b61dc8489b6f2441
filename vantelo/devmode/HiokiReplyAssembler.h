#pragma once
// Puts the lux meter's two-line reply together from its notifications, which may cut it at any
// byte (also inside a character), and takes the illuminance out of it. Pure and bounded: bytes
// that can never become UTF-8 text, and a reply that grows past MAX_REPLY_BYTES without its two
// line ends, are dropped with the reason, so a peer cannot make it hold memory without end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantelo {

class HiokiReplyAssembler {
public:
    static constexpr int CRLF_COUNT_READ_LUX_CMD = 2;
    // A reply is about thirty bytes; this leaves room for a talkative firmware.
    static constexpr std::size_t MAX_REPLY_BYTES = 512;

    enum class Result { waiting, complete, dropped };

    // One notification's bytes. On `complete`, `reply()` holds the reply without white space and
    // the buffers are empty again; on `dropped`, `dropReason()` says why everything was let go.
    Result append(const std::vector<std::uint8_t>& bytes);
    // Empties the byte buffer and both lines (a disconnection, Bluetooth switched off).
    void reset();

    int crLfCount() const { return crLfCount_; }
    const std::vector<std::uint8_t>& receivedBytes() const { return received_; }
    const std::string& line1() const { return line1_; }
    const std::string& line2() const { return line2_; }
    const std::string& reply() const { return reply_; }
    const std::string& dropReason() const { return dropReason_; }

    // `text` without any Unicode white-space or line-break character.
    static std::string removingWhiteSpace(std::string_view text);
    // What stands after the first "[" up to the next "," or "[" (or the end); empty without "[".
    static std::string valueText(std::string_view reply);
    // The value text read as a whole as a floating-point number; NaN when it is none.
    static double value(std::string_view valueText);

private:
    Result drop(std::string reason);

    int crLfCount_ = 0;
    std::vector<std::uint8_t> received_;
    std::string line1_;
    std::string line2_;
    std::string reply_;
    std::string dropReason_;
};

}  // namespace vantelo
