// The close-code screen alone: what it lets through of a server's bytes, however they are cut
// into reads.
#include "platform/network/CloseFrameScreen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using network::CloseFrameScreen;

// Reads `sent` as a connection would hand it over, cut at `cut`, putting back what the screen held
// back in front of the next read; what the stream gets.
std::string readThrough(CloseFrameScreen& screen, const std::string& sent, std::size_t cut) {
    std::string passed;
    std::vector<std::uint8_t> buffer;
    for (const std::string& piece : {sent.substr(0, cut), sent.substr(cut)}) {
        const auto back = screen.heldBack();
        buffer.assign(back.begin(), back.end());
        buffer.insert(buffer.end(), piece.begin(), piece.end());
        const std::size_t count = screen.screen(buffer);
        passed.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    }
    return passed;
}

std::string closeFrame(std::uint16_t code, const std::string& reason) {
    return std::string{'\x88', static_cast<char>(2 + reason.size()), static_cast<char>(code >> 8),
                       static_cast<char>(code & 0xff)} +
           reason;
}

TEST(CloseFrameScreenTest, TheCodesOfTheProtocolAreThoseOfItsRegistry) {
    struct Case {
        std::uint16_t first, last;
        bool valid;
    };
    const Case cases[] = {
        {0, 999, false},     {1000, 1003, true},  {1004, 1006, false}, {1007, 1011, true},
        {1012, 1014, true},  {1015, 1015, false}, {1016, 2999, false}, {3000, 4999, true},
        {5000, 65535, false},
    };
    for (const auto& c : cases) {
        for (std::uint32_t code = c.first; code <= c.last; ++code) {
            ASSERT_EQ(network::isValidCloseCode(static_cast<std::uint16_t>(code)), c.valid) << code;
        }
    }
}

// The opening's answer, a text message, a binary one of a 16-bit length and a ping come through
// unchanged; the close frame as the stream must see it, cut anywhere.
TEST(CloseFrameScreenTest, AnyCutLetsThroughWhatTheStreamMustSee) {
    const std::string opening = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n";
    // Bytes that look like a close frame inside other frames' payloads.
    const std::string before = opening + "\x81\x04\x88\x02\x13\x88" + std::string("\x82\x7e\x01\x00", 4) +
                               std::string(256, '\x88') + std::string("\x89\x00", 2);
    struct Case {
        const char* name;
        std::uint16_t sent;
        std::uint16_t seen;  // by the stream
        std::optional<std::uint16_t> taken;
    };
    const Case cases[] = {
        {"a normal closure", 1000, 1000, std::nullopt},
        {"a private code", 4999, 4999, std::nullopt},
        {"a reserved code, refused by the stream itself", 2999, 2999, std::nullopt},
        {"1014, registered", 1014, 1000, 1014},
        {"5000, undefined", 5000, 0, std::nullopt},
        {"65535", 65535, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sent = before + closeFrame(c.sent, "bye");
        const std::string seen = before + closeFrame(c.seen, "bye");
        for (std::size_t cut = 0; cut <= sent.size(); ++cut) {
            CloseFrameScreen screen;
            ASSERT_EQ(readThrough(screen, sent, cut), seen) << "cut at " << cut;
            EXPECT_EQ(screen.takenCloseCode(), c.taken);
            EXPECT_TRUE(screen.heldBack().empty());
        }
    }
}

// A close frame without a code, or with a code cut short, is the stream's to refuse; the screen
// passes it as it came.
TEST(CloseFrameScreenTest, AFrameTooShortForACodeIsLetThroughAsItCame) {
    for (const std::string& frame : {std::string("\x88\x00", 2), std::string("\x88\x01\x13", 3)}) {
        const std::string sent = "HTTP/1.1 101 \r\n\r\n" + frame;
        for (std::size_t cut = 0; cut <= sent.size(); ++cut) {
            CloseFrameScreen screen;
            EXPECT_EQ(readThrough(screen, sent, cut), sent) << "cut at " << cut;
        }
    }
}

}  // namespace
