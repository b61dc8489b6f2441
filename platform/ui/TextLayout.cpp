#include "platform/ui/TextLayout.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ui/FontFaces.h"

namespace ui {
namespace {

// Widths within this much of the line's width still fit (sums of fractional advances).
constexpr double kFitTolerance = 0.001;  // points

// The iterators take long to make and are not shared between threads.
icu::BreakIterator* lineBreaks() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

icu::BreakIterator* characterBreaks() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

bool isLineBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029 || c == 0x0B || c == 0x0C; }

// The places a paragraph may break, from its start to its end (both included), in its own units.
std::vector<int32_t> breakPlaces(const icu::UnicodeString& paragraph, icu::BreakIterator* iterator) {
    std::vector<int32_t> places;
    if (iterator) {
        iterator->setText(paragraph);
        for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next()) places.push_back(at);
    }
    if (places.empty() || places.front() != 0) places.insert(places.begin(), 0);
    if (places.back() != paragraph.length()) places.push_back(paragraph.length());
    return places;
}

// The text as one UTF-16 string with, for each unit, the run it belongs to: ICU breaks UTF-16.
class Setter {
public:
    Setter(const AttributedString& text, const Font& font, double width, int maximumLines)
        : font_(font), width_(width), maximumLines_(maximumLines) {
        for (std::size_t r = 0; r < text.runs().size(); ++r) {
            const auto& run = text.runs()[r];
            const auto piece = icu::UnicodeString::fromUTF8(run.text);
            text_.append(piece);
            runOf_.insert(runOf_.end(), static_cast<std::size_t>(piece.length()), r);
            runs_.push_back(&run);
        }
    }

    std::vector<TextLine> set() {
        const int32_t length = text_.length();
        int32_t start = 0;
        while (!full()) {
            int32_t end = start;
            while (end < length && !isLineBreak(text_[end])) ++end;
            int32_t next = end;
            if (end < length) next += text_[end] == u'\r' && end + 1 < length && text_[end + 1] == u'\n' ? 2 : 1;
            setParagraph(start, end, next);
            // With one line only the first paragraph shows.
            if (maximumLines_ == 1 || end >= length) break;
            start = next;
            // A text that ends with a line break has an empty line after it.
            if (start >= length) {
                if (!full()) lines_.push_back({"", 0, font_.lineHeight()});
                break;
            }
        }
        return std::move(lines_);
    }

private:
    bool full() const { return maximumLines_ > 0 && static_cast<int>(lines_.size()) >= maximumLines_; }
    bool wraps() const { return maximumLines_ != 1 && width_ > 0; }

    // Width of the units [from, to): each run's piece measured in its font, plus its kerns.
    double measure(int32_t from, int32_t to) const {
        double width = 0;
        for (int32_t at = from; at < to;) {
            const std::size_t run = runOf_[static_cast<std::size_t>(at)];
            int32_t end = at;
            while (end < to && runOf_[static_cast<std::size_t>(end)] == run) ++end;
            const auto piece = text_.tempSubStringBetween(at, end);
            const auto& attributes = runs_[run]->attributes;
            const double characters = piece.countChar32();
            if (attributes.attachment && attributes.attachment->bounds.width() > 0) {
                width += characters * attributes.attachment->bounds.width();
            } else {
                std::string utf8;
                piece.toUTF8String(utf8);
                width += FontFaces::shared().width(utf8, attributes.font.value_or(font_));
            }
            width += characters * attributes.kern.value_or(0);
            at = end;
        }
        return width;
    }

    // The height of a line of the units [from, to): its largest font's (its own font's when empty).
    double heightOf(int32_t from, int32_t to) const {
        double height = 0;
        for (int32_t at = from; at < to; ++at) {
            const auto& attributes = runs_[runOf_[static_cast<std::size_t>(at)]]->attributes;
            height = std::max(height, attributes.font.value_or(font_).lineHeight());
        }
        return height > 0 ? height : font_.lineHeight();
    }

    // Ends the line of the units [from, to) that is `width` wide; `through` includes its line break.
    void endLine(int32_t from, int32_t to, int32_t through, double width) {
        if (full()) return;
        std::string text;
        text_.tempSubStringBetween(from, to).toUTF8String(text);
        lines_.push_back({std::move(text), width, heightOf(from, std::max(to, through))});
    }

    int32_t withoutTrailingSpace(int32_t from, int32_t to) const {
        while (to > from && u_isWhitespace(text_.char32At(to - 1))) to = text_.moveIndex32(to, -1);
        return to;
    }

    // Sets the units [start, end), followed by a line break up to `next`, in lines.
    void setParagraph(int32_t start, int32_t end, int32_t next) {
        if (!wraps()) {
            const int32_t shown = withoutTrailingSpace(start, end);
            endLine(start, shown, next, measure(start, shown));
            return;
        }
        const icu::UnicodeString paragraph = text_.tempSubStringBetween(start, end);
        const auto places = breakPlaces(paragraph, lineBreaks());
        int32_t lineStart = start;
        int32_t lineShown = start;  // where the line's characters end, before its hanging spaces
        double lineWidth = 0;  // with the hanging spaces
        double shownWidth = 0;
        for (std::size_t p = 0; p + 1 < places.size() && !full(); ++p) {
            const int32_t from = start + places[p];
            const int32_t to = start + places[p + 1];
            const int32_t shown = withoutTrailingSpace(from, to);
            const double word = measure(from, shown);
            const double space = measure(shown, to);
            if (lineShown > lineStart && lineWidth + word > width_ + kFitTolerance) {
                endLine(lineStart, lineShown, lineShown, shownWidth);
                lineStart = from;
                lineShown = from;
                lineWidth = shownWidth = 0;
            }
            if (lineShown == lineStart && word > width_ + kFitTolerance) {
                breakWord(from, shown, lineStart, lineWidth);
                lineShown = shown;
                shownWidth = lineWidth;
                lineWidth += space;
                continue;
            }
            if (shown > from) {
                lineShown = shown;
                shownWidth = lineWidth + word;
            }
            lineWidth += word + space;
        }
        endLine(lineStart, lineShown, next, shownWidth);
    }

    // Sets a word wider than the line between its characters: full lines, then its rest opens the
    // line that goes on (`lineStart`, `lineWidth`).
    void breakWord(int32_t from, int32_t to, int32_t& lineStart, double& lineWidth) {
        const icu::UnicodeString word = text_.tempSubStringBetween(from, to);
        const auto places = breakPlaces(word, characterBreaks());
        lineStart = from;
        lineWidth = 0;
        for (std::size_t p = 0; p + 1 < places.size(); ++p) {
            const int32_t at = from + places[p];
            const double character = measure(at, from + places[p + 1]);
            if (at > lineStart && lineWidth + character > width_ + kFitTolerance) {
                endLine(lineStart, at, at, lineWidth);
                lineStart = at;
                lineWidth = 0;
            }
            lineWidth += character;
        }
    }

    icu::UnicodeString text_;
    std::vector<std::size_t> runOf_;
    std::vector<const AttributedString::Run*> runs_;
    const Font& font_;
    double width_;
    int maximumLines_;
    std::vector<TextLine> lines_;
};

}  // namespace

TextLayout::TextLayout(const AttributedString& text, const Font& font, double width, int maximumLines) {
    if (text.empty()) return;
    lines_ = Setter(text, font, width, maximumLines).set();
}

Size TextLayout::size() const {
    double width = 0;
    double height = 0;
    for (const auto& line : lines_) {
        width = std::max(width, line.width);
        height += line.height;
    }
    return {std::ceil(width - kFitTolerance), height};
}

}  // namespace ui
