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
    made->setFont(ui::Font("NunitoSans-Regular", 20));  // 10 points a character, 24-point lines
    made->setNumberOfLines(lines);
    made->setText(text);
    return made;
}

class LayoutCheckTest : public UiTest {};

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
             auto tip = std::make_shared<ui::View>(Rect{100, 40, 200, 80});
             tip->setOutletName("tooltipView");
             root.addSubview(tip);
         },
         {{"tooltipView", "points at the button"}},
         ""},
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
         [](ui::View& root) { root.addSubview(label("text", {20, 100, 200, 48}, std::string(60, 'x'), 0)); },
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
