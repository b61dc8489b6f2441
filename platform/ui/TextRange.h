#pragma once
// A range of a text in UTF-16 code units (the platform's NSRange), as text-field delegates get it.
#include <cstddef>
#include <optional>
#include <string>

namespace ui {

struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;

    bool operator==(const TextRange&) const = default;
};

// `text` with the characters in `range` replaced by `replacement`; none when the range does not
// lie inside the text or splits a character.
std::optional<std::string> replacingCharacters(const std::string& text, TextRange range,
                                               const std::string& replacement);

}  // namespace ui
