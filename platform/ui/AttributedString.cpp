/*
 * Measures UTF-8 text in UTF-16 units and in code points, and keeps attributed text as a list of
 * runs, each with its own attributes. Positions are found by walking the runs and summing each
 * run's UTF-16 length; append merges a run into the last one when their attributes are equal.
 */
#include "platform/ui/AttributedString.h"

namespace ui {
namespace {

// Length in bytes of the UTF-8 sequence starting with `lead`; 1 for a stray byte.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

std::size_t utf16Length(const std::string& text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceLength(static_cast<unsigned char>(text[i]));
        // Four-byte sequences take a surrogate pair: "aé😀" is 1+2+4 bytes and 1+1+2 = 4 units.
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return units;
}

std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += sequenceLength(static_cast<unsigned char>(text[i]))) ++count;
    return count;
}

AttributedString::AttributedString(std::string text, TextAttributes attributes) {
    // Empty text makes no run, so this constructor never stores an empty run.
    if (!text.empty()) runs_.push_back({std::move(text), std::move(attributes)});
}

AttributedString AttributedString::withAttachment(TextAttachment attachment) {
    TextAttributes attributes;
    attributes.attachment = std::move(attachment);
    return AttributedString("\xEF\xBF\xBC", attributes);  // U+FFFC, the object replacement character
}

std::string AttributedString::string() const {
    std::string text;
    for (const auto& run : runs_) text += run.text;
    return text;
}

std::size_t AttributedString::length() const {
    std::size_t units = 0;
    for (const auto& run : runs_) units += utf16Length(run.text);
    return units;
}

TextAttributes AttributedString::attributesAt(std::size_t index) const {
    std::size_t start = 0;
    for (const auto& run : runs_) {
        const std::size_t units = utf16Length(run.text);
        // With runs "ab" and "cd", index 2 fails against the first run (start 0, 2 units), then
        // falls in the second (start 2, end 4).
        if (index < start + units) return run.attributes;
        start += units;
    }
    return {};
}

void AttributedString::append(const AttributedString& other) {
    for (const auto& run : other.runs_) {
        // Equal neighbours merge, so appending "b" to "a" with the same attributes leaves the
        // single run "ab".
        if (!runs_.empty() && runs_.back().attributes == run.attributes) {
            runs_.back().text += run.text;
        } else {
            runs_.push_back(run);
        }
    }
}

void AttributedString::setKern(std::optional<double> kern) {
    for (auto& run : runs_) run.attributes.kern = kern;
}

}  // namespace ui
