#include "app/MessageText.h"

#include "platform/foundation/Utf8.h"

namespace app {
namespace {

void escape(std::string& out, unsigned char byte) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 0xf];
}

// `text` as quotedForMessage writes it between the quotes; with `escapeQuotes`, a quote or a
// backslash after a backslash.
void appendQuotable(std::string& out, std::string_view text, bool escapeQuotes) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) {
                escape(out, c);
            } else {
                if (escapeQuotes && (c == '"' || c == '\\')) out += '\\';
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const std::size_t length = foundation::utf8CharacterLength(text, i);
        // U+0080 to U+009F: the C1 controls, two bytes beginning with 0xC2.
        const bool control = length == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        if (length == 0 || control) {
            for (std::size_t j = 0; j < (length == 0 ? 1 : length); ++j) escape(out, static_cast<unsigned char>(text[i + j]));
            i += length == 0 ? 1 : length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
}

}  // namespace

std::string quotedForMessage(std::string_view text) {
    std::string out = "\"";
    appendQuotable(out, text, false);
    return out + "\"";
}

std::string quotedLineForMessage(std::string_view line, std::size_t longest) {
    if (line.size() <= longest) {
        std::string out = "\"";
        appendQuotable(out, line, true);
        return out + "\"";
    }
    // Not inside a character: back to where one begins.
    std::size_t cut = longest;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xc0) == 0x80) --cut;
    std::string out = "\"";
    appendQuotable(out, line.substr(0, cut), true);
    return out + "\"… (" + std::to_string(line.size()) + " bytes)";
}

}  // namespace app
