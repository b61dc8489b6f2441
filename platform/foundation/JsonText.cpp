#include "platform/foundation/JsonText.h"

namespace foundation {
namespace {

struct TooDeep {};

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
    try {
        return json::parse(text, bound);
    } catch (const TooDeep&) {
        error = "nested deeper than " + std::to_string(maximumJsonDepth) + " levels";
    } catch (const json::exception& e) {
        // A parse error, or a number beyond a double's range ("1e999").
        error = std::string("not valid JSON (") + e.what() + ")";
    }
    return std::nullopt;
}

}  // namespace foundation
