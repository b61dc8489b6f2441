// The layout check on small screens made for it: each case lays out a few views on a 320 × 568
// window under a 20-point status bar and names the fault a person would meet there, or none.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::Rect;

std::shared_ptr<ui::Button> button(const std::string& name, Rect frame) {
    auto made = std::make_shared<ui::Button>(frame);
    made->setOutletName(name);
    return made;
}

std::shared_ptr<ui::Label> label(const std::string& name, Rect frame, const std::string& text, int lines = 1) {
    auto made = std::make_shared<ui::Label>(frame);
    made->setOutletName(name);
    made->setFont(ui::Font("NunitoSans-Regular", 20));  // Inter, 24-point lines
    made->setNumberOfLines(lines);
    made->setText(text);
    return made;
}

// Chinese characters, a whole em (20 points) each, whatever the font: 14 fill a line of 280 points.
std::string chineseCharacters(int count) {
    std::string made;
    for (int i = 0; i < count; ++i) made += "\u6C34";
    return made;
}

std::shared_ptr<ui::View> tooltip(Rect frame) {
    auto made = std::make_shared<ui::View>(frame);
    made->setOutletName("tooltipView");
    made->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
    return made;
}

const ui::DeliberateOverlay kTooltipOverSettings{"tooltipView", {"settings"}, "points at the button"};

class LayoutCheckTest : public UiTest {};

// The text measure: a line break starts a line, a Chinese or Japanese character is a whole em.
TEST_F(LayoutCheckTest, TheTextMeasureCountsLineBreaksAndWideCharacters) {
    struct Case {
        const char* text;
        double width;
        int lines;
        ui::Size expected;
    };
    const std::vector<Case> cases{
        {"Hold", 300, 0, {44, 24}},
        {"One\nTwo\nThree", 300, 0, {56, 72}},
        {"One\nTwo\nThree", 300, 2, {40, 48}},
        {"One\nTwo\nThree", 300, 1, {39, 24}},
        {"Tap\n\nto release", 300, 0, {94, 72}},
        {"Place the diffuser\nover the camera", 100, 0, {89, 96}},
        {"\u8F7B\u89E6\u4EE5\u91CA\u653E", 300, 0, {100, 24}},           // Chinese
        {"\u30BF\u30C3\u30D7\u3057\u3066", 60, 0, {60, 48}},             // Japanese
        {"Lux \u7167\u5EA6", 300, 0, {80, 24}},
    };
    for (const auto& c : cases) {
        auto shown = label("shown", {0, 0, c.width, 1000}, c.text, c.lines);
        EXPECT_EQ(shown->sizeThatFits({c.width, 1000}), c.expected) << c.text;
    }
    // A line is as tall as its largest font: a countdown's 48-point digit before its unit.
    auto countdown = label("countdown", {0, 0, 300, 1000}, "", 0);
    ui::TextAttributes large;
    large.font = ui::Font("NunitoSans-Regular", 48);
    ui::AttributedString text("3", large);
    text.append(ui::AttributedString(" s\nleft"));
    countdown->setAttributedText(text);
    EXPECT_EQ(countdown->sizeThatFits({300, 1000}), (ui::Size{47, 58 + 24}));
}

TEST_F(LayoutCheckTest, NamesWhatAPersonCannotReachPressOrRead) {
    struct Case {
        const char* what;
        std::function<void(ui::View& root)> build;
        std::vector<ui::DeliberateOverlay> overlays;
        std::string expected;  // a part of the one fault named, or empty for none
    };
    const std::vector<Case> cases{
        {"a button in the safe area", [](ui::View& root) { root.addSubview(button("ok", {20, 500, 100, 44})); }, {}, ""},
        {"a button under the status bar",
         [](ui::View& root) { root.addSubview(button("close", {260, 8, 44, 44})); },
         {},
         "close (260,8 44×44) lies outside the safe area (0,20 320×548)"},
        {"a button below the screen",
         [](ui::View& root) { root.addSubview(button("lower", {20, 600, 100, 44})); },
         {},
         "lower (20,600 100×44) lies outside the safe area"},
        {"a button below a scroll view's visible part that its content holds",
         [](ui::View& root) {
             auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 20, 320, 548});
             scroll->setContentSize({320, 800});
             scroll->addSubview(button("lower", {20, 700, 100, 44}));
             root.addSubview(scroll);
         },
         {},
         ""},
        {"a button past the end of a scroll view's content",
         [](ui::View& root) {
             auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 20, 320, 548});
             scroll->setOutletName("scroll");
             scroll->setContentSize({320, 548});
             scroll->addSubview(button("lower", {20, 700, 100, 44}));
             root.addSubview(scroll);
         },
         {},
         "lower (20,720 100×44) lies where scroll (0,20 320×548) cannot scroll it"},
        {"a button under another one",
         [](ui::View& root) {
             root.addSubview(button("small", {138, 444, 44, 44}));
             root.addSubview(button("large", {112, 420, 96, 96}));
         },
         {},
         "small (138,444 44×44) is covered at its middle by large (112,420 96×96)"},
        {"a button under a tooltip meant to lie over it",
         [](ui::View& root) {
             root.addSubview(button("settings", {260, 28, 44, 44}));
             root.addSubview(tooltip({100, 40, 200, 80}));
         },
         {kTooltipOverSettings},
         ""},
        {"a button under a tooltip meant to lie over another one",
         [](ui::View& root) {
             root.addSubview(button("settings", {260, 28, 44, 44}));
             root.addSubview(button("close", {140, 60, 44, 44}));
             root.addSubview(tooltip({100, 40, 200, 80}));
         },
         {kTooltipOverSettings},
         "close (140,60 44×44) is covered at its middle by tooltipView"},
        {"a button over the tooltip meant to lie over it",
         [](ui::View& root) {
             auto tip = tooltip({100, 40, 200, 80});
             tip->addSubview(button("gotIt", {130, 20, 60, 44}));
             root.addSubview(tip);
             root.addSubview(button("settings", {220, 50, 88, 44}));
         },
         {kTooltipOverSettings},
         "gotIt (230,60 60×44) is covered at its middle by settings"},
        {"a tooltip written over a warning",
         [](ui::View& root) {
             root.addSubview(button("settings", {260, 28, 44, 44}));
             root.addSubview(label("warning", {20, 100, 280, 24}, "Calibrate above 500 lux"));
             auto tip = tooltip({20, 90, 280, 48});
             tip->addSubview(label("tip", {10, 12, 260, 24}, "Tap to activate"));
             root.addSubview(tip);
         },
         {kTooltipOverSettings},
         "are written over each other"},
        {"a tooltip's text written over the button it points at",
         [](ui::View& root) {
             auto settings = button("settings", {20, 100, 280, 44});
             settings->setTitle("Settings", ui::ControlState::normal);
             root.addSubview(settings);
             auto tip = tooltip({20, 90, 280, 48});
             tip->addSubview(label("tip", {10, 12, 260, 24}, "Tap to activate"));
             root.addSubview(tip);
         },
         {kTooltipOverSettings},
         ""},
        {"the buttons behind a panel that darkens the screen",
         [](ui::View& root) {
             root.addSubview(button("settings", {260, 28, 44, 44}));
             root.addSubview(label("title", {20, 100, 280, 24}, "Light for photosynthesis"));
             auto darken = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
             darken->setOutletName("darken");
             darken->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
             darken->addSubview(label("card", {20, 96, 280, 24}, "Sunlight"));
             root.addSubview(darken);
         },
         {{"darken", {ui::kEverythingBehind}, "darkens the screen behind it"}},
         ""},
        {"a hidden button under the status bar",
         [](ui::View& root) {
             auto close = button("close", {260, 8, 44, 44});
             close->setHidden(true);
             root.addSubview(close);
         },
         {},
         ""},
        {"a button under the status bar in a view that takes no touches",
         [](ui::View& root) {
             auto decoration = std::make_shared<ui::View>(Rect{0, 0, 320, 100});
             decoration->setUserInteractionEnabled(false);
             decoration->addSubview(button("close", {260, 8, 44, 44}));
             root.addSubview(decoration);
         },
         {},
         ""},
        {"a button clipped away whole by a collapsed panel",
         [](ui::View& root) {
             auto panel = std::make_shared<ui::View>(Rect{0, 100, 320, 40});
             panel->setClipsToBounds(true);
             panel->addSubview(button("more", {20, 60, 100, 44}));
             root.addSubview(panel);
         },
         {},
         ""},
        {"a button outside the view that holds it",
         [](ui::View& root) {
             auto bar = std::make_shared<ui::View>(Rect{0, 400, 320, 60});
             bar->setOutletName("bar");
             bar->addSubview(button("support", {20, 70, 100, 44}));
             root.addSubview(bar);
         },
         {},
         "support (20,470 100×44) lies outside bar (0,400 320×60), where no touch reaches it"},
        {"a button below a scroll view that runs past the screen, its content no taller than its frame",
         [](ui::View& root) {
             auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 20, 320, 668});
             scroll->setOutletName("scroll");
             scroll->setContentSize({320, 668});
             scroll->addSubview(button("cancel", {20, 600, 280, 44}));
             root.addSubview(scroll);
         },
         {},
         "cancel (20,620 280×44) lies where scroll (0,20 320×668) cannot scroll it into the safe area"},
        {"a button that scrolling brings up from under the home indicator",
         [](ui::View& root) {
             auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 20, 320, 548});
             scroll->setContentSize({320, 600});
             scroll->addSubview(button("cancel", {20, 540, 280, 44}));
             root.addSubview(scroll);
         },
         {},
         ""},
        {"a button beyond the end of a scroll view's content inset",
         [](ui::View& root) {
             auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 20, 320, 548});
             scroll->setOutletName("scroll");
             scroll->setContentSize({320, 600});
             scroll->setContentInset({0, 0, 20, 0});
             scroll->addSubview(button("cancel", {20, 590, 280, 44}));
             root.addSubview(scroll);
         },
         {},
         "cancel (20,610 280×44) lies where scroll"},
        {"a title under the status bar",
         [](ui::View& root) { root.addSubview(label("title", {20, 0, 280, 24}, "Settings")); },
         {},
         "title (20,0 79×24) lies outside the safe area (0,20 320×548)"},
        {"a text below the screen",
         [](ui::View& root) { root.addSubview(label("footer", {20, 560, 280, 24}, "Version 3")); },
         {},
         "footer (20,560 89×24) lies outside the safe area"},
        {"a label past the end of a scroll view's content",
         [](ui::View& root) {
             auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 20, 320, 548});
             scroll->setOutletName("scroll");
             scroll->setContentSize({320, 548});
             scroll->addSubview(label("last", {20, 560, 280, 24}, "The end"));
             root.addSubview(scroll);
         },
         {},
         "last (20,580 78×24) lies past the end of scroll's content (0,20 320×548)"},
        {"a label a scroll view running past the screen cannot bring in",
         [](ui::View& root) {
             auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 20, 320, 668});
             scroll->setOutletName("scroll");
             scroll->setContentSize({320, 668});
             scroll->addSubview(label("last", {20, 600, 280, 24}, "The end"));
             root.addSubview(scroll);
         },
         {},
         "last (20,620 78×24) lies where scroll (0,20 320×668) cannot scroll it"},
        {"a label below a scroll view's visible part that its content holds",
         [](ui::View& root) {
             auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 20, 320, 548});
             scroll->setContentSize({320, 800});
             scroll->addSubview(label("last", {20, 700, 280, 24}, "The end"));
             root.addSubview(scroll);
         },
         {},
         ""},
        {"a message longer than its scroll view, read as it scrolls by",
         [](ui::View& root) {
             auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 20, 320, 200});
             scroll->setContentSize({320, 1000});
             scroll->addSubview(label("message", {20, 0, 280, 960}, chineseCharacters(40 * 14), 0));
             root.addSubview(scroll);
         },
         {},
         ""},
        {"a message longer than its scroll view, whose end the content leaves out",
         [](ui::View& root) {
             auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 20, 320, 200});
             scroll->setOutletName("scroll");
             scroll->setContentSize({320, 900});
             scroll->setClipsToBounds(false);
             scroll->addSubview(label("message", {20, 0, 280, 960}, chineseCharacters(40 * 14), 0));
             root.addSubview(scroll);
         },
         {},
         "message (20,20 280×960) lies past the end of scroll's content (0,20 320×900)"},
        {"a text cut by the view around it that clips",
         [](ui::View& root) {
             auto box = std::make_shared<ui::View>(Rect{20, 100, 100, 30});
             box->setOutletName("box");
             box->setClipsToBounds(true);
             box->addSubview(label("name", {0, 3, 200, 24}, "Incandescent"));
             root.addSubview(box);
         },
         {},
         "name (20,103 128×24) is cut by box (20,100 100×30)"},
        {"a text with line breaks taller than its frame",
         [](ui::View& root) { root.addSubview(label("steps", {20, 100, 280, 48}, "One\nTwo\nThree", 0)); },
         {},
         "steps (20,100 280×48) needs 3 lines of 280 points but holds 2"},
        {"a Chinese title wider than its one line",
         [](ui::View& root) { root.addSubview(label("title", {56, 100, 208, 30}, "\u5149\u5408\u4F5C\u7528\u7684\u5149\u7167\u5F3A\u5EA6\u6D4B\u91CF\u4EEA\u5668\u8BBE\u7F6E")); },
         {},
         "needs 2 lines of 208 points but holds 1"},
        {"a row's label inside a button that shows no title",
         [](ui::View& root) {
             auto row = button("row", {20, 100, 280, 44});
             row->addSubview(label("rowLabel", {16, 10, 100, 24}, "Diffuser detection"));
             root.addSubview(row);
         },
         {},
         "rowLabel (36,110 100×24) needs 2 lines of 100 points but holds 1"},
        {"a backdrop that takes a tap anywhere",
         [](ui::View& root) {
             auto backdrop = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
             backdrop->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
             root.addSubview(backdrop);
         },
         {},
         ""},
        {"a title wider than its one line",
         [](ui::View& root) { root.addSubview(label("title", {56, 100, 208, 30}, "Light for photosynthesis")); },
         {},
         "title (56,100 208×30) needs 2 lines of 208 points but holds 1"},
        {"a paragraph taller than its frame",
         [](ui::View& root) { root.addSubview(label("text", {20, 100, 200, 48}, chineseCharacters(30), 0)); },
         {},
         "text (20,100 200×48) needs 3 lines of 200 points but holds 2"},
        {"two texts written over each other",
         [](ui::View& root) {
             root.addSubview(label("heading", {20, 100, 280, 48}, "Pro tip", 0));
             root.addSubview(label("body", {20, 110, 280, 72}, std::string(50, 'x'), 0));
         },
         {},
         "are written over each other"},
        {"a text written over a button",
         [](ui::View& root) {
             root.addSubview(button("hold", {112, 420, 96, 96}));
             root.addSubview(label("hint", {10, 440, 300, 24}, "Touch and hold the hold button"));
         },
         {},
         "is written over hold"},
        {"a label inside the button it names", [](ui::View& root) {
             auto hold = button("hold", {112, 420, 96, 96});
             hold->addSubview(label("count", {0, 36, 96, 24}, "3"));
             root.addSubview(hold);
         },
         {},
         ""},
    };
    ui::Screen::main().setBounds({0, 0, 320, 568});
    ui::Screen::main().setSafeAreaInsets({20, 0, 0, 0});
    for (const auto& c : cases) {
        auto screen = controller("Screen");
        auto window = show(screen);
        c.build(*screen->view());
        const auto problems = ui::layoutProblems(*window, c.overlays);
        if (c.expected.empty()) {
            for (const auto& problem : problems) ADD_FAILURE() << c.what << ": " << problem.description;
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.what << (problems.empty() ? "" : ": " + problems.front().description);
            EXPECT_EQ(problems.front().screen, "LoggingController") << c.what;
            EXPECT_NE(problems.front().description.find(c.expected), std::string::npos)
                << c.what << ": " << problems.front().description;
        }
        window->setRootViewController(nullptr);
    }
}

}  // namespace
}  // namespace vantelo::test
