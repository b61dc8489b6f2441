// The column primitive: flowing views keep their built places unless one above them needs more room,
// hidden ones give up theirs, bottom buttons sit at the bottom or right below the content, and the
// content is as tall as what it shows; every layout pass starts from the built places again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ColumnScrollView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::Rect;

const ui::Font kParagraphFont("NunitoSans-Regular", 20);  // 24-point lines

// Words of one letter each, as many letters as fit 95 points in the 20-point font (more than 80):
// a 100-point label holds one a line.
std::string words(int count) {
    std::string made;
    for (int i = 0; i < count; ++i) {
        std::string word(1, static_cast<char>('a' + i));
        while (ui::Label::textWidth(word + word.front(), kParagraphFont, 0) <= 95) word += word.front();
        made += (i ? " " : "") + word;
    }
    return made;
}

std::shared_ptr<ui::Label> paragraph(Rect frame, const std::string& text) {
    auto made = std::make_shared<ui::Label>(frame);
    made->setFont(kParagraphFont);
    made->setNumberOfLines(0);
    made->setText(text);
    return made;
}

class ColumnScrollViewTest : public UiTest {
protected:
    std::shared_ptr<ui::ColumnScrollView> column = std::make_shared<ui::ColumnScrollView>(Rect{0, 0, 320, 400});

    template <typename V>
    std::shared_ptr<V> add(std::shared_ptr<V> view) {
        column->addSubview(view);
        return view;
    }
    void layOut() {
        column->setNeedsLayout();
        column->layoutIfNeeded();
    }
};

struct FlowCase {
    const char* name;
    int titleWords;    // lines the title's text takes
    bool titleHidden;
    double titleHeight, pictureY, footnoteY;
};

void PrintTo(const FlowCase& flow, std::ostream* out) { *out << flow.name; }

class ColumnFlowTest : public ColumnScrollViewTest, public ::testing::WithParamInterface<FlowCase> {};

// A title (24 points, one line, at 0), a picture 80 points below it and a footnote 8 below the
// picture.
TEST_P(ColumnFlowTest, FlowingViewsKeepTheirPlacesUnlessOneAboveThemGrewOrIsHidden) {
    const auto& flow = GetParam();
    auto title = add(paragraph({0, 0, 100, 24}, words(flow.titleWords)));
    title->setHidden(flow.titleHidden);
    auto picture = add(std::make_shared<ui::View>(Rect{0, 104, 100, 100}));
    auto footnote = add(paragraph({0, 212, 100, 24}, words(1)));
    column->flowing = {title, picture, footnote};
    layOut();
    EXPECT_EQ(title->frame().height(), flow.titleHeight);
    EXPECT_EQ(picture->frame(), (Rect{0, flow.pictureY, 100, 100})) << "a view that is no text keeps its size";
    EXPECT_EQ(footnote->frame(), (Rect{0, flow.footnoteY, 100, 24}));
    EXPECT_EQ(column->contentSize().height, flow.footnoteY + 24 + 16);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnFlowTest,
                         ::testing::Values(FlowCase{"fits", 1, false, 24, 104, 212},
                                           FlowCase{"growsIntoTheRoomBelow", 4, false, 96, 104, 212},
                                           FlowCase{"pushesWhatFollows", 6, false, 144, 152, 260},
                                           FlowCase{"hiddenClosesUp", 6, true, 24, 0, 108}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ButtonsCase {
    const char* name;
    double contentBottom;
    bool secondHidden;
    double firstY, secondY, contentHeight;
};

void PrintTo(const ButtonsCase& buttons, std::ostream* out) { *out << buttons.name; }

class ColumnButtonsTest : public ColumnScrollViewTest, public ::testing::WithParamInterface<ButtonsCase> {};

// Two 44-point buttons, 12 apart, 16 above the end of a 400-point column, or right below the
// content where it leaves no room, and then reached by scrolling.
TEST_P(ColumnButtonsTest, BottomButtonsSitAtTheBottomOrRightBelowTheContent) {
    const auto& c = GetParam();
    add(std::make_shared<ui::View>(Rect{0, 0, 320, c.contentBottom}));
    auto first = add(std::make_shared<ui::Button>(Rect{16, 0, 288, 44}));
    auto second = add(std::make_shared<ui::Button>(Rect{16, 0, 288, 44}));
    second->setHidden(c.secondHidden);
    column->bottomButtons = {first, second};
    layOut();
    EXPECT_EQ(first->frame().minY(), c.firstY);
    if (!c.secondHidden) {
        EXPECT_EQ(second->frame().minY(), c.secondY);
    }
    EXPECT_EQ(column->contentSize().height, c.contentHeight);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnButtonsTest,
                         ::testing::Values(ButtonsCase{"roomAbove", 100, false, 284, 340, 400},
                                           ButtonsCase{"oneHidden", 100, true, 340, 0, 400},
                                           ButtonsCase{"contentTooTall", 324, false, 336, 392, 452}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColumnScrollViewTest, AButtonWhoseTitleWrapsGrowsToItsLines) {
    auto button = add(std::make_shared<ui::Button>(Rect{0, 0, 100, 44}));
    button->titleLabel()->setFont(kParagraphFont);
    button->titleLabel()->setNumberOfLines(0);
    button->setTitle(words(3), ui::ControlState::normal);
    column->bottomButtons = {button};
    layOut();
    EXPECT_EQ(button->frame().height(), 3 * 24 + 2 * 8) << "three lines and their padding";
    EXPECT_EQ(button->frame().maxY(), 400 - 16);
}

// A sheet shown shorter than the screen it was built for, and a text set after loading.
TEST_F(ColumnScrollViewTest, EveryLayoutPassLaysTheColumnOutAgain) {
    auto title = add(paragraph({0, 0, 100, 24}, words(1)));
    auto footnote = add(paragraph({0, 32, 100, 24}, words(1)));
    auto button = add(std::make_shared<ui::Button>(Rect{0, 0, 100, 44}));
    column->flowing = {title, footnote};
    column->bottomButtons = {button};
    layOut();
    ASSERT_EQ(button->frame().minY(), 340);

    column->setFrame({0, 0, 320, 300});
    title->setText(words(3));
    layOut();
    EXPECT_EQ(footnote->frame().minY(), 80);
    EXPECT_EQ(button->frame().minY(), 240);
    EXPECT_EQ(column->contentSize(), (ui::Size{320, 300}));
}

// What the column did at the passes before counts for nothing: a title that took five lines and
// takes one again, and a row hidden and shown again, leave every view where the screen built it.
TEST_F(ColumnScrollViewTest, EveryPassLaysOutFromTheBuiltPlacesWhateverThePassesBeforeDid) {
    auto title = add(paragraph({0, 0, 100, 24}, words(5)));
    auto picture = add(std::make_shared<ui::View>(Rect{0, 104, 100, 100}));
    auto row = add(paragraph({0, 212, 100, 24}, words(1)));
    auto footnote = add(paragraph({0, 244, 100, 24}, words(1)));
    column->flowing = {title, picture, row, footnote};
    layOut();
    ASSERT_EQ(title->frame().height(), 5 * 24);
    ASSERT_EQ(picture->frame().minY(), 128);

    title->setText(words(1));
    layOut();
    EXPECT_EQ(title->frame(), (Rect{0, 0, 100, 24})) << "the title shrinks back to its built height";
    EXPECT_EQ(picture->frame(), (Rect{0, 104, 100, 100})) << "the picture moves back up";

    row->setHidden(true);
    layOut();
    EXPECT_EQ(footnote->frame().minY(), 212) << "the hidden row's place and the spacing below it close up";
    EXPECT_EQ(column->contentSize().height, 212 + 24 + 16);

    row->setHidden(false);
    layOut();
    EXPECT_EQ(row->frame().minY(), 212);
    EXPECT_EQ(footnote->frame().minY(), 244);
}

// A place the screen sets again (as its `place` does when the safe area changes) is the built one.
TEST_F(ColumnScrollViewTest, APlaceTheScreenSetsAgainIsTheBuiltOne) {
    auto title = add(paragraph({0, 0, 100, 24}, words(5)));
    auto picture = add(std::make_shared<ui::View>(Rect{0, 104, 100, 100}));
    column->flowing = {title, picture};
    layOut();
    ASSERT_EQ(picture->frame().minY(), 128);

    title->setText(words(1));
    title->setFrame({0, 30, 100, 48});
    picture->setFrame({0, 200, 100, 100});
    layOut();
    EXPECT_EQ(title->frame(), (Rect{0, 30, 100, 48}));
    EXPECT_EQ(picture->frame(), (Rect{0, 200, 100, 100}));
}

// A button's title that takes three lines and then one again.
TEST_F(ColumnScrollViewTest, AButtonShrinksBackWhenItsTitleTakesFewerLines) {
    auto button = add(std::make_shared<ui::Button>(Rect{0, 0, 100, 44}));
    button->titleLabel()->setFont(ui::Font("NunitoSans-Regular", 20));
    button->titleLabel()->setNumberOfLines(0);
    button->setTitle(words(3), ui::ControlState::normal);
    column->bottomButtons = {button};
    layOut();
    ASSERT_EQ(button->frame().height(), 3 * 24 + 2 * 8);
    button->setTitle(words(1), ui::ControlState::normal);
    layOut();
    EXPECT_EQ(button->frame().height(), 44);
    EXPECT_EQ(button->frame().maxY(), 400 - 16);
}

TEST_F(ColumnScrollViewTest, TheContentFitsWhatIsShownAndItsMargin) {
    auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 0, 320, 200});
    scroll->addSubview(std::make_shared<ui::View>(Rect{0, 100, 10, 50}));
    auto hidden = std::make_shared<ui::View>(Rect{0, 500, 10, 50});
    hidden->setHidden(true);
    scroll->addSubview(hidden);
    ui::fitContent(*scroll, 10);
    EXPECT_EQ(scroll->contentSize(), (ui::Size{320, 160}));
}

}  // namespace
}  // namespace vantelo::test
