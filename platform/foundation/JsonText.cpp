#include "platform/foundation/JsonText.h"

#include <algorithm>

namespace foundation {
namespace {

struct TooDeep {};

// "line L, column C" of the byte at `position` (1 for the first); the parser counts the byte
// after the last one when the text ends too early.
std::string placeOf(std::string_view text, std::size_t position) {
    const std::size_t end = std::min(position == 0 ? 0 : position - 1, text.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) {
            ++column;  // a character, counted at its first byte
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::optional<nlohmann::json> parseJson(std::string_view text, std::string& error) {
    using nlohmann::json;
    // The parser itself keeps its own stack; stopping it at the first container too deep keeps
    // everything after it from being built at all.
    const json::parser_callback_t bound = [](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= maximumJsonDepth) {
            throw TooDeep{};
        }
        return true;
    };
    // The library's own texts name its exceptions and its parser's states; a person who wrote
    // the file wants to know where it went wrong.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        error = "empty, no JSON in it";
        return std::nullopt;
    }
    try {
        return json::parse(text, bound);
    } catch (const TooDeep&) {
        error = "nested deeper than " + std::to_string(maximumJsonDepth) + " levels";
    } catch (const json::parse_error& e) {
        error = "not valid JSON (at " + placeOf(text, e.byte) + ")";
    } catch (const json::out_of_range&) {
        error = "not valid JSON (a number beyond the range of a double)";
    } catch (const json::exception&) {
        error = "not valid JSON";
    }
    return std::nullopt;
}

}  // namespace foundation
