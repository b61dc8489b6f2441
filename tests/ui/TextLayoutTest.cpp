#include "platform/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/FontFaces.h"
#include "platform/ui/Label.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::Rect;

const ui::Font kBodyFont("NunitoSans-Regular", 20);  // Inter, 24-point lines

std::vector<std::string> linesOf(const ui::AttributedString& text, double width, int lines = 0) {
    std::vector<std::string> shown;
    const ui::TextLayout set(text, kBodyFont, width, lines);
    for (const auto& line : set.lines()) shown.push_back(line.text);
    return shown;
}

std::vector<std::string> linesOf(const std::string& text, double width, int lines = 0) {
    return linesOf(ui::AttributedString(text), width, lines);
}

class TextLayoutTest : public UiTest {};

// The families the application names are measured with the fonts installed for them: a build
// machine without them would measure every text by estimate and pass layouts a phone cuts.
TEST_F(TextLayoutTest, TheApplicationsFamiliesAreMeasuredWithInstalledFonts) {
    struct Case {
        const char* font;
        const char* family;
        const char* file;
    };
    const std::vector<Case> cases{
        {"NunitoSans-Regular", "Inter", "Inter-Regular.otf"},
        {"Nunito Sans SemiBold", "Inter", "Inter-SemiBold.otf"},
        {"NunitoSans-Bold", "Inter", "Inter-Bold.otf"},
        {"NunitoSans-ExtraBold", "Inter", "Inter-ExtraBold.otf"},
        {"SourceSerifPro-Regular", "DejaVu Serif", "DejaVuSerif.ttf"},
        {"SourceSerifPro-Semibold", "DejaVu Serif", "DejaVuSerif-Bold.ttf"},
        {"Menlo-Regular", "DejaVu Sans Mono", "DejaVuSansMono.ttf"},
    };
    for (const auto& c : cases) {
        const ui::Font font(c.font, 17);
        EXPECT_EQ(ui::FontFaces::shared().familyOf(font).value_or("(estimated)"), c.family) << c.font;
        const auto file = ui::FontFaces::shared().fileOf(font).value_or("");
        EXPECT_TRUE(file.ends_with(std::string("/") + c.file)) << c.font << ": " << file;
    }
    EXPECT_TRUE(ui::FontFaces::shared().fileOf(ui::Font::systemFont(17)).value_or("").ends_with("/Inter-Regular.otf"));
    EXPECT_TRUE(ui::FontFaces::shared().fileOf(ui::Font::boldSystemFont(17)).value_or("").ends_with("/Inter-Bold.otf"));
}

// Each glyph is as wide as the font draws it; a heavier weight is wider; Chinese, Japanese and
// Korean characters are a whole em; the kern follows every character.
TEST_F(TextLayoutTest, GlyphsAreAsWideAsTheFontDrawsThem) {
    const double narrow = ui::Label::textWidth("iiii", kBodyFont, 0);
    const double wide = ui::Label::textWidth("WWWW", kBodyFont, 0);
    EXPECT_GT(wide, 2.5 * narrow) << narrow << " " << wide;
    EXPECT_GT(ui::Label::textWidth("Calibrate", ui::Font("NunitoSans-ExtraBold", 20), 0),
              ui::Label::textWidth("Calibrate", kBodyFont, 0));
    EXPECT_DOUBLE_EQ(ui::Label::textWidth("\u8F7B\u89E6\u4EE5", kBodyFont, 0), 60);
    EXPECT_DOUBLE_EQ(ui::Label::textWidth("\uD55C\uAE00", kBodyFont, 0), 40);
    EXPECT_DOUBLE_EQ(ui::Label::textWidth("Hold", kBodyFont, 2), ui::Label::textWidth("Hold", kBodyFont, 0) + 4 * 2);
    EXPECT_DOUBLE_EQ(ui::Label::textWidth("mmmm", ui::Font("Menlo-Regular", 20), 0),
                     ui::Label::textWidth("iiii", ui::Font("Menlo-Regular", 20), 0));
}

TEST_F(TextLayoutTest, LinesBreakWhereUnicodeAllows) {
    struct Case {
        const char* what;
        std::string text;
        double width;
        int lines;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"as many words as fit", "Place the diffuser over the camera", 100, 0, {"Place the", "diffuser", "over the", "camera"}},
        {"at a space, not inside a word", "Hold still", 60, 0, {"Hold", "still"}},
        {"a full stop stays with its word", "No diffuser detected. Check the warning.",
         ui::Label::textWidth("No diffuser detected.", kBodyFont, 0) + 1, 0,
         {"No diffuser detected.", "Check the warning."}},
        {"after a hyphen", "twenty-four", 80, 0, {"twenty-", "four"}},
        {"a word wider than the line, between characters", "Beleuchtungsstärke", 100, 0,
         {"Beleuchtu", "ngsstärke"}},
        {"a line break", "One\nTwo", 300, 0, {"One", "Two"}},
        {"an empty line between two", "Tap\n\nto release", 300, 0, {"Tap", "", "to release"}},
        {"a line break at the end", "Lux\n", 300, 0, {"Lux", ""}},
        {"a carriage return and line feed", "One\r\nTwo", 300, 0, {"One", "Two"}},
        {"between Chinese characters, a whole em each", "\u8F7B\u89E6\u4EE5\u91CA\u653E", 60, 0,
         {"\u8F7B\u89E6\u4EE5", "\u91CA\u653E"}},
        {"at most the lines asked for", "One\nTwo\nThree", 300, 2, {"One", "Two"}},
        {"one line does not wrap", "Place the diffuser over the camera", 100, 1, {"Place the diffuser over the camera"}},
        {"one line shows its first paragraph", "One\nTwo", 300, 1, {"One"}},
        {"an unbounded width", "Place the diffuser over the camera", 0, 0, {"Place the diffuser over the camera"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(linesOf(c.text, c.width, c.lines), c.expected) << c.what;
    }
}

// The kern widens each character, so a spaced-out title breaks sooner than a plain one.
TEST_F(TextLayoutTest, TheKernCountsInWhereALineBreaks) {
    const std::string text = "Hold still";
    const double width = ui::Label::textWidth(text, kBodyFont, 0) + 4;
    EXPECT_EQ(linesOf(text, width), (std::vector<std::string>{"Hold still"}));
    ui::TextAttributes spaced;
    spaced.kern = 1;
    EXPECT_EQ(linesOf(ui::AttributedString(text, spaced), width), (std::vector<std::string>{"Hold", "still"}));
}

// The label's size, the check's and the lines a snapshot shows come from one setting.
TEST_F(TextLayoutTest, ALabelIsAsLargeAsItsLines) {
    auto label = std::make_shared<ui::Label>(Rect{0, 0, 100, 200});
    label->setFont(kBodyFont);
    label->setNumberOfLines(0);
    label->setText("Place the diffuser over the camera");
    const ui::TextLayout set(*label->attributedText(), kBodyFont, 100, 0);
    EXPECT_EQ(label->sizeThatFits({100, 1000}), set.size());
    EXPECT_EQ(set.size().height, 4 * 24);
    EXPECT_LE(set.size().width, 100);
    EXPECT_EQ(label->shownLines(), linesOf("Place the diffuser over the camera", 100));
    EXPECT_EQ(label->textRect(Rect{0, 0, 100, 48}, 0).size, (ui::Size{set.size().width, 48})) << "cut to its frame";
    label->setNumberOfLines(3);
    EXPECT_EQ(label->sizeThatFits({100, 1000}).height, 3 * 24);
    EXPECT_EQ(label->shownLines().size(), 3u);
    // A line is as tall as its largest font: a countdown's 48-point digit before its unit.
    ui::TextAttributes large;
    large.font = ui::Font("NunitoSans-Regular", 48);
    ui::AttributedString countdown("3", large);
    countdown.append(ui::AttributedString(" s\nleft"));
    label->setNumberOfLines(0);
    label->setAttributedText(countdown);
    EXPECT_EQ(label->sizeThatFits({300, 1000}).height, 58 + 24);
}

// Three words in a width a little over half of theirs: by length alone two lines, broken between
// words three, and the label is three lines tall.
TEST_F(TextLayoutTest, ALabelTakesTheLineThatBreakingAtWordsCosts) {
    const std::string text = "Hold Hold Hold";
    const double width = ui::Label::textWidth(text, kBodyFont, 0) / 2 + 1;
    auto label = std::make_shared<ui::Label>(Rect{0, 0, width, 200});
    label->setFont(kBodyFont);
    label->setNumberOfLines(0);
    label->setText(text);
    EXPECT_EQ(label->sizeThatFits({width, 1000}).height, 3 * 24);
    EXPECT_EQ(label->shownLines(), (std::vector<std::string>{"Hold", "Hold", "Hold"}));
}

// Without the font files texts are estimated, and the first miss says so once.
TEST_F(TextLayoutTest, MissingFontFilesAreEstimatedAndSaidOnce) {
    ui::FontFaces faces("/nonexistent-fonts");
    testing::internal::CaptureStderr();
    EXPECT_EQ(faces.width("iiii", kBodyFont), 40);
    EXPECT_EQ(faces.width("WWWW", ui::Font("SourceSerifPro-Semibold", 20)), 40);
    EXPECT_EQ(faces.width("\u8F7B\u89E6", kBodyFont), 40);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(faces.fileOf(kBodyFont), std::nullopt);
    EXPECT_NE(said.find("estimated"), std::string::npos) << said;
    EXPECT_EQ(said.find("estimated"), said.rfind("estimated")) << said;
}

}  // namespace
}  // namespace vantelo::test
