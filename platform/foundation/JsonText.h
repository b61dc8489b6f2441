#pragma once
// JSON text from outside the program (a file a person wrote or edited). Nesting is bounded: a
// reader walks, copies and prints what it parsed recursively, and a text of a few hundred
// kilobytes of "[[[[..." would otherwise exhaust the stack. Every value the program reads nests a
// few levels deep, so the bound rejects nothing real.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace foundation {

// Objects and lists inside one another, the outermost counting as one.
inline constexpr int maximumJsonDepth = 100;

// The parsed value, or none with `error` saying why in plain words ("empty, no JSON in it", "not
// valid JSON (at line 3, column 7)", "nested deeper than 100 levels"): text that is empty or
// blank, is not JSON, holds a number beyond a double's range or nests too deep.
std::optional<nlohmann::json> parseJson(std::string_view text, std::string& error);

}  // namespace foundation
