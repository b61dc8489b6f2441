#include "platform/network/CloseFrameScreen.h"

#include <algorithm>

namespace network {
namespace {
constexpr std::uint8_t kCloseOpcode = 0x8;
// What Beast is shown instead of a code it would take although the RFC does not define it (it
// refuses any code below 1000), and instead of a registered one it refuses.
constexpr std::uint16_t kRefused = 0;
constexpr std::uint16_t kTakenAs = 1000;
}  // namespace

bool isValidCloseCode(std::uint16_t code) {
    if (code >= 1000 && code <= 1003) return true;
    if (code >= 1007 && code <= 1014) return true;
    return code >= 3000 && code <= 4999;
}

// After the length: the masking key where the frame has one, else the payload.
void CloseFrameScreen::endLength() {
    maskBytesLeft_ = 4;
    if (masked_) {
        state_ = State::maskKey;
    } else {
        startPayload();
    }
}

void CloseFrameScreen::startPayload() {
    payloadLeft_ = length_;
    if (length_ == 0) {
        state_ = State::opcode;
    } else if (opcode_ == kCloseOpcode && length_ >= 2 && !masked_) {
        // A masked frame from a server is refused by the stream whatever its code.
        state_ = State::closeCodeFirst;
    } else {
        state_ = State::payload;
    }
}

void CloseFrameScreen::releaseHeld() {
    if (heldCount_ == 0) return;
    heldCount_ = 0;
    payloadLeft_ = length_ - 1;
    state_ = State::payload;
}

std::size_t CloseFrameScreen::screen(std::span<std::uint8_t> bytes) {
    // The held-back byte was screened already: it is the first of a close code.
    std::size_t i = std::min(heldCount_, bytes.size());
    const bool resumed = heldCount_ > 0;
    heldCount_ = 0;
    std::size_t firstCodeByte = 0;  // where the first byte of the close code under way is
    while (i < bytes.size()) {
        const std::uint8_t byte = bytes[i];
        switch (state_) {
            case State::answerHeader: {
                static constexpr char kEnd[] = "\r\n\r\n";
                if (byte == static_cast<std::uint8_t>(kEnd[headerEndMatched_])) {
                    ++headerEndMatched_;
                } else {
                    headerEndMatched_ = byte == '\r' ? 1 : 0;
                }
                if (headerEndMatched_ == 4) state_ = State::opcode;
                ++i;
                break;
            }
            case State::opcode:
                opcode_ = byte & 0x0f;
                state_ = State::length;
                ++i;
                break;
            case State::length: {
                masked_ = (byte & 0x80) != 0;
                const std::uint8_t length = byte & 0x7f;
                ++i;
                length_ = 0;
                if (length >= 126) {
                    lengthBytesLeft_ = length == 126 ? 2 : 8;
                    state_ = State::extendedLength;
                } else {
                    length_ = length;
                    endLength();
                }
                break;
            }
            case State::extendedLength:
                length_ = (length_ << 8) | byte;
                ++i;
                if (--lengthBytesLeft_ == 0) endLength();
                break;
            case State::maskKey:
                ++i;
                if (--maskBytesLeft_ == 0) startPayload();
                break;
            case State::closeCodeFirst:
                firstCodeByte = i;
                state_ = State::closeCodeSecond;
                ++i;
                break;
            case State::closeCodeSecond: {
                const std::size_t first = resumed && i == 1 ? 0 : firstCodeByte;
                const auto code = static_cast<std::uint16_t>((bytes[first] << 8) | byte);
                std::optional<std::uint16_t> shown;
                if (code == 1014) {
                    shown = kTakenAs;
                    taken_ = code;
                } else if (code >= 5000) {
                    shown = kRefused;
                }
                if (shown) {
                    bytes[first] = static_cast<std::uint8_t>(*shown >> 8);
                    bytes[i] = static_cast<std::uint8_t>(*shown & 0xff);
                }
                ++i;
                payloadLeft_ = length_ - 2;
                state_ = payloadLeft_ == 0 ? State::opcode : State::payload;
                break;
            }
            case State::payload: {
                const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(payloadLeft_, bytes.size() - i));
                i += step;
                payloadLeft_ -= step;
                if (payloadLeft_ == 0) state_ = State::opcode;
                break;
            }
        }
    }
    // The read ended between the two bytes of a close code: the first waits for the second.
    if (state_ == State::closeCodeSecond && !bytes.empty()) {
        held_[0] = bytes.back();
        heldCount_ = 1;
        return bytes.size() - 1;
    }
    return bytes.size();
}

}  // namespace network
