#pragma once
// Which close codes a server's close frame may carry, and the screen that makes the WebSocket
// stream (Beast) keep to it.
//
// RFC 6455 §7.4 defines the codes a close frame may carry: 1000-1003 and 1007-1014 (1012-1014
// registered with IANA since), 3000-3999 (registered by libraries and frameworks) and 4000-4999
// (private use). 1004-1006 and 1015 must never be sent, 1016-2999 are reserved for the
// protocol, below 1000 and from 5000 up are not defined at all: a frame with one of those is a
// protocol error, answered with 1002. Beast (1.74) refuses 1014 and takes every code from 3000 up,
// 5000 and beyond included, and echoes it to the server, which a strict server refuses in turn.
//
// The screen reads the bytes the server sends, as they arrive and before the stream does (the
// HTTP answer to the opening, then frame after frame), and changes the code of a close frame where
// Beast's rule and the RFC's differ: a code from 5000 up becomes 0, which Beast refuses as it
// refuses 1016-2999 (1002, "reason code was invalid"); 1014 becomes 1000, which Beast takes and
// echoes, and the screen keeps 1014 as what the server said. A code's two bytes can arrive in two
// reads: the first is then held back until the second comes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace network {

// Whether a close frame may carry `code` (RFC 6455 §7.4).
bool isValidCloseCode(std::uint16_t code);

class CloseFrameScreen {
public:
    // Bytes held back from the last screen(): the caller puts them in front of the next read.
    std::span<const std::uint8_t> heldBack() const { return {held_, heldCount_}; }

    // `bytes` are heldBack() followed by the bytes that arrived since. Screens and changes them in
    // place and returns how many of them may go on to the stream; the rest are held back (at most
    // one byte, and never all of `bytes` unless only held-back bytes are there).
    std::size_t screen(std::span<std::uint8_t> bytes);

    // Gives up the byte held back unchanged, for a read with room for no more: the code it begins
    // goes on unscreened.
    void releaseHeld();

    // The code of the last close frame that was let through under another code.
    std::optional<std::uint16_t> takenCloseCode() const { return taken_; }

private:
    enum class State { answerHeader, opcode, length, extendedLength, maskKey, closeCodeFirst, closeCodeSecond, payload };

    void endLength();
    void startPayload();

    State state_ = State::answerHeader;
    int headerEndMatched_ = 0;  // of "\r\n\r\n"
    std::uint8_t opcode_ = 0;
    bool masked_ = false;
    int lengthBytesLeft_ = 0;
    int maskBytesLeft_ = 0;
    std::uint64_t length_ = 0;
    std::uint64_t payloadLeft_ = 0;
    std::uint8_t held_[1] = {};
    std::size_t heldCount_ = 0;
    std::optional<std::uint16_t> taken_;
};

}  // namespace network
