// The layout check on small screens made for it: each case lays out a few views on a 320 × 568
// window under a 20-point status bar and names the fault a person would meet there, or none.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::Rect;

// Creates a button with the given frame and outlet name. The layout check reports faults by that
// name.
std::shared_ptr<ui::Button> button(const std::string& name, Rect frame) {
    auto made = std::make_shared<ui::Button>(frame);
    made->setOutletName(name);
    return made;
}

// lines is passed to setNumberOfLines. The text-measure cases show that 0 means no limit and a
// positive value caps the lines counted.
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
    // Each character measures one em, 20 points at the label font. chineseCharacters(30) in a
    // 200-point line gives 10 per line and 3 lines.
    std::string made;
    for (int i = 0; i < count; ++i) made += "\u6C34";
    return made;
}

// The tap recogniser makes the view take touches, so the check can treat it as covering whatever
// lies beneath.
std::shared_ptr<ui::View> tooltip(Rect frame) {
    auto made = std::make_shared<ui::View>(frame);
    made->setOutletName("tooltipView");
    made->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
    return made;
}

// This overlay allows tooltipView to cover settings only. It names no explained view and no arrow,
// so no placement rule applies.
const ui::DeliberateOverlay kTooltipOverSettings{"tooltipView", {"settings"}, "points at the button"};

// A tooltip that explains the settings button, its arrow under the middle of its lower edge.
ui::DeliberateOverlay tooltipExplainingSettings() {
    // The copy adds the explained view and an arrow, so the check can test the tooltip's distance
    // from settings and its aim.
    auto overlay = kTooltipOverSettings;
    overlay.explains = "settings";
    // The tip is at the middle of the bottom edge, in the tooltip's own coordinates. For a tooltip
    // at (60,200 200×100) that is (100,100), which is (160,300) in the window.
    overlay.arrowTip = [](const ui::View& view) -> std::optional<ui::Point> {
        return ui::Point{view.bounds().midX(), view.bounds().maxY()};
    };
    return overlay;
}

// The 8×8 grey image gives the view drawn content. Its aspect ratio matters when the content mode
// fits it.
std::shared_ptr<ui::ImageView> picture(const std::string& name, Rect frame) {
    auto made = std::make_shared<ui::ImageView>(frame);
    made->setOutletName(name);
    made->setImage(ui::Image::make(cv::Mat(8, 8, CV_8UC1, cv::Scalar(90))));
    return made;
}

// A fixed view taking touches over the lower part of the screen, over the scroll view beneath.
std::shared_ptr<ui::View> footer(Rect frame) {
    // Only the name is set here. Each case gives the frame that covers part of a scroll view.
    auto made = std::make_shared<ui::View>(frame);
    made->setOutletName("footer");
    return made;
}

// The content is as wide as the frame, so these scroll views move only vertically. The largest
// offset is contentHeight minus the frame height.
std::shared_ptr<ui::ScrollView> scrollView(Rect frame, double contentHeight) {
    auto made = std::make_shared<ui::ScrollView>(frame);
    made->setOutletName("scroll");
    made->setContentSize({frame.width(), contentHeight});
    return made;
}

// UiTest supplies controller and show, which create a screen and put it on a window.
class LayoutCheckTest : public UiTest {};

// The text measure: a line break starts a line, a Chinese or Japanese character is a whole em.
TEST_F(LayoutCheckTest, TheTextMeasureCountsLineBreaksAndWideCharacters) {
    // Each case measures text at a width with a line limit and gives the expected fitted size.
    struct Case {
        const char* text;
        double width;
        int lines;
        ui::Size expected;
    };
    // Examples: "One\nTwo\nThree" is 56 wide (its widest line) and 3 × 24 = 72 tall. With a limit
    // of 2 lines, only "One" and "Two" count, giving 40×48. An empty line between breaks still
    // counts, so "Tap\n\nto release" is 72 tall. Five wide characters in 60 points fit 3 per line,
    // giving 60×48. "Lux " is 40 points plus two wide characters at 20 each, giving 80.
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
        // The frame is 1000 tall, far more than any case needs, so only the width limits wrapping.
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
    // The first line is 58 tall because of the 48-point "3". The second line, at the default font,
    // is 24. So the height is 82 and the width is 47.
    EXPECT_EQ(countdown->sizeThatFits({300, 1000}), (ui::Size{47, 58 + 24}));
}

// Every case builds a screen, runs the check with its allowed overlays, and expects either no
// fault or exactly one fault whose description contains the expected text.
TEST_F(LayoutCheckTest, NamesWhatAPersonCannotReachPressOrRead) {
    struct Case {
        const char* what;
        std::function<void(ui::View& root)> build;
        std::vector<ui::DeliberateOverlay> overlays;
        // Frames in descriptions are in window coordinates. With the 20-point status bar on a
        // 320×568 screen, the safe area is (0,20 320×548).
        std::string expected;  // a part of the one fault named, or empty for none
    };
    // Views added later lie above earlier ones. A fault about covering concerns a view's middle
    // point under a later view that takes touches.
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
             // The content is 800 tall, so the largest offset is 800 − 548 = 252. The button at
             // content y 700 to 744 can scroll into view.
             auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 20, 320, 548});
             scroll->setContentSize({320, 800});
             scroll->addSubview(button("lower", {20, 700, 100, 44}));
             root.addSubview(scroll);
         },
         {},
         ""},
        {"a button past the end of a scroll view's content",
         [](ui::View& root) {
             // Content exactly as tall as the frame gives no scrolling, so the button at content y
             // 700 (window y 720) is never shown.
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
             // gotIt sits at (230,60) in the window, with its middle at (260,82). settings, added
             // later, spans 220 to 308 and 50 to 94, so it covers gotIt even though the tooltip
             // may cover settings.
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
             // The title of settings is under the tip's text, which is allowed because the overlay
             // permits covering settings.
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
             // A hidden view is skipped even though it lies outside the safe area.
             auto close = button("close", {260, 8, 44, 44});
             close->setHidden(true);
             root.addSubview(close);
         },
         {},
         ""},
        {"a button under the status bar in a view that takes no touches",
         [](ui::View& root) {
             // A parent that takes no touches makes the button unreachable anyway, so its place is
             // not reported.
             auto decoration = std::make_shared<ui::View>(Rect{0, 0, 320, 100});
             decoration->setUserInteractionEnabled(false);
             decoration->addSubview(button("close", {260, 8, 44, 44}));
             root.addSubview(decoration);
         },
         {},
         ""},
        {"a button clipped away whole by a collapsed panel",
         [](ui::View& root) {
             // The clipping panel is 40 tall, and the button starts at 60 inside it, so nothing of
             // it shows and nothing is reported.
             auto panel = std::make_shared<ui::View>(Rect{0, 100, 320, 40});
             panel->setClipsToBounds(true);
             panel->addSubview(button("more", {20, 60, 100, 44}));
             root.addSubview(panel);
         },
         {},
         ""},
        {"a button outside the view that holds it",
         [](ui::View& root) {
             // The bar does not clip. The button draws at window y 470 to 514, below the bar's 400
             // to 460, where the bar cannot pass touches to it.
             auto bar = std::make_shared<ui::View>(Rect{0, 400, 320, 60});
             bar->setOutletName("bar");
             bar->addSubview(button("support", {20, 70, 100, 44}));
             root.addSubview(bar);
         },
         {},
         "support (20,470 100×44) lies outside bar (0,400 320×60), where no touch reaches it"},
        {"a button below a scroll view that runs past the screen, its content no taller than its frame",
         [](ui::View& root) {
             // The frame runs to 688, past the screen's 568. With nothing to scroll, the button at
             // window y 620 stays below the screen.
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
             // The content of 600 allows an offset of 52. That shows content y 52 to 600, which
             // covers the button's 540 to 584.
             auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 20, 320, 548});
             scroll->setContentSize({320, 600});
             scroll->addSubview(button("cancel", {20, 540, 280, 44}));
             root.addSubview(scroll);
         },
         {},
         ""},
        {"a button beyond the end of a scroll view's content inset",
         [](ui::View& root) {
             // The bottom inset of 20 extends the scrollable range to 620. The button ends at 634,
             // beyond it.
             auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 20, 320, 548});
             scroll->setOutletName("scroll");
             scroll->setContentSize({320, 600});
             scroll->setContentInset({0, 0, 20, 0});
             scroll->addSubview(button("cancel", {20, 590, 280, 44}));
             root.addSubview(scroll);
         },
         {},
         "cancel (20,610 280×44) lies where scroll"},
        {"a button covered by a fixed view wherever its scroll view shows it",
         [](ui::View& root) {
             // At the largest offset, 1000 − 548 = 452, the button reaches window y 468. That is
             // still below the footer's top at 420, so no offset clears it.
             auto scroll = scrollView({0, 20, 320, 548}, 1000);
             scroll->addSubview(button("last", {20, 900, 280, 44}));
             root.addSubview(scroll);
             root.addSubview(footer({0, 420, 320, 148}));
         },
         {},
         "last (20,524 280×44) is covered at its middle by footer (0,420 320×148)"},
        {"a button covered by a fixed view where its scroll view stands, clear further on",
         [](ui::View& root) {
             // At offset 0 the button's middle is at window y 522, under the footer that starts at
             // 468. An offset over 54 lifts it clear, and offsets go up to 452.
             auto scroll = scrollView({0, 20, 320, 548}, 1000);
             scroll->addSubview(button("next", {20, 480, 280, 44}));
             root.addSubview(scroll);
             root.addSubview(footer({0, 468, 320, 100}));
         },
         {},
         ""},
        {"a label a swipe brings out from under a fixed one",
         [](ui::View& root) {
             // The item at window y 300 overlaps the banner at 296. Scrolling with up to 452
             // points moves it away.
             auto scroll = scrollView({0, 20, 320, 548}, 1000);
             scroll->addSubview(label("item", {20, 280, 280, 24}, "Sunlight"));
             root.addSubview(scroll);
             root.addSubview(label("banner", {20, 296, 280, 24}, "Calibrated"));
         },
         {},
         ""},
        {"a label under a fixed one wherever its scroll view shows it",
         [](ui::View& root) {
             // With content 310 in a 300 frame, the offset is at most 10. The item stays between
             // window y 290 and 300, always on the 296-to-320 banner.
             auto scroll = scrollView({0, 20, 320, 300}, 310);
             scroll->addSubview(label("item", {20, 280, 280, 24}, "Sunlight"));
             root.addSubview(scroll);
             root.addSubview(label("banner", {20, 296, 280, 24}, "Calibrated"));
         },
         {},
         "item (20,296 77×24) and banner (20,296 98×24) are written over each other"},
        {"a page indicator under a button",
         [](ui::View& root) {
             // The indicator takes no touches but is drawn. The button, spanning 470 to 522, is
             // drawn across its 500 to 537.
             auto pages = std::make_shared<ui::PageControl>(Rect{0, 500, 320, 37});
             pages->setOutletName("pageControl");
             pages->setNumberOfPages(4);
             pages->setUserInteractionEnabled(false);
             root.addSubview(pages);
             root.addSubview(button("next", {20, 470, 280, 52}));
         },
         {},
         "pageControl (0,500 320×37) and next (20,470 280×52) are drawn over each other"},
        {"a picture over part of a text",
         [](ui::View& root) {
             // "1200 lux" measures 80, so the text spans 20 to 100, which the picture's 60 to 160
             // partly covers.
             root.addSubview(label("value", {20, 100, 280, 24}, "1200 lux"));
             root.addSubview(picture("lamp", {60, 90, 100, 100}));
         },
         {},
         "lamp (60,90 100×100) and value (20,100 80×24) are drawn over each other"},
        {"a button and a text lying wholly on a backdrop picture",
         [](ui::View& root) {
             // Views lying wholly on a backdrop picture are expected to cause no fault.
             root.addSubview(picture("backdrop", {0, 20, 320, 548}));
             root.addSubview(button("ok", {20, 500, 100, 44}));
             root.addSubview(label("title", {20, 100, 280, 24}, "Sunlight"));
         },
         {},
         ""},
        {"a text in a clear colour",
         [](ui::View& root) {
             // Clear text is reported by the text's measured frame, 82×24, not the label's
             // 280-wide frame.
             auto shown = label("hint", {20, 100, 280, 24}, "Hold still");
             shown->setTextColor(ui::Color::clearColor());
             root.addSubview(shown);
         },
         {},
         "hint (20,100 82×24) is written in a clear colour"},
        {"a text in its background's colour",
         [](ui::View& root) {
             // The label is placed in the box, which puts it at window (20,100). The box's white
             // background matches the white text.
             auto box = std::make_shared<ui::View>(Rect{0, 80, 320, 100});
             box->setOutletName("box");
             box->setBackgroundColor(ui::Color::whiteColor());
             auto shown = label("hint", {20, 20, 280, 24}, "Hold still");
             shown->setTextColor(ui::Color::whiteColor());
             box->addSubview(shown);
             root.addSubview(box);
         },
         {},
         "hint (20,100 82×24) is written in the colour of the background of box"},
        {"a button's title in the button's own colour",
         [](ui::View& root) {
             // The 25×21 title is centred in the 100×44 button. That gives x = 20 + (100 − 25) / 2
             // = 57.5 and y = 500 + (44 − 21) / 2 = 511.5.
             auto ok = button("ok", {20, 500, 100, 44});
             ok->setTitle("OK", ui::ControlState::normal);
             ok->setBackgroundColor(ui::Color::blackColor());
             ok->setTitleColor(ui::Color::blackColor(), ui::ControlState::normal);
             root.addSubview(ok);
         },
         {},
         "ok (57.5,511.5 25×21) is written in the colour of its own background"},
        {"a text in its background's colour under a background that lets the screen through",
         [](ui::View& root) {
             auto box = std::make_shared<ui::View>(Rect{0, 80, 320, 100});
             // A background at half alpha lets what is behind show through, so white text on it is
             // not reported.
             box->setBackgroundColor(ui::Color::whiteColor().withAlphaComponent(0.5));
             auto shown = label("hint", {20, 20, 280, 24}, "Hold still");
             shown->setTextColor(ui::Color::whiteColor());
             box->addSubview(shown);
             root.addSubview(box);
         },
         {},
         ""},
        {"a dark text on a light card drawn behind it on a dark screen",
         [](ui::View& root) {
             // The black root and the black text would match, but the white card between them is
             // what lies behind the text, so nothing is reported.
             root.setBackgroundColor(ui::Color::blackColor());
             auto card = std::make_shared<ui::View>(Rect{0, 80, 320, 100});
             card->setBackgroundColor(ui::Color::whiteColor());
             root.addSubview(card);
             auto shown = label("hint", {20, 100, 280, 24}, "Hold still");
             shown->setTextColor(ui::Color::blackColor());
             root.addSubview(shown);
         },
         {},
         ""},
        {"a page indicator and a button over a panel that darkens it",
         [](ui::View& root) {
             // The indicator lies behind darken, which the overlay allows. The button added after
             // darken sits above both.
             auto pages = std::make_shared<ui::PageControl>(Rect{0, 500, 320, 37});
             pages->setNumberOfPages(4);
             pages->setUserInteractionEnabled(false);
             root.addSubview(pages);
             auto darken = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
             darken->setOutletName("darken");
             darken->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
             root.addSubview(darken);
             root.addSubview(button("card", {20, 470, 280, 52}));
         },
         {{"darken", {ui::kEverythingBehind}, "darkens the screen behind it"}},
         ""},
        {"a picture whose frame reaches under a button, drawn clear of it",
         [](ui::View& root) {
             // Fitting the 8×8 image into 272×180 draws a 180×180 square from x 70 to 250. This
             // stays clear of close at 260 even though the frame reaches under it.
             root.addSubview(button("close", {260, 28, 44, 44}));
             auto fitted = picture("diffuser", {24, 56, 272, 180});
             fitted->setContentMode(ui::ContentMode::scaleAspectFit);
             root.addSubview(fitted);
         },
         {},
         ""},
        {"a button smaller than a finger",
         [](ui::View& root) { root.addSubview(button("settings", {260, 28, 16, 16})); },
         {},
         "settings (260,28 16×16) takes touches on 16×16 points, less than a finger's 44×44"},
        {"a button drawn smaller than a finger with a touch area a finger hits",
         [](ui::View& root) {
             // Outsets of 14 on each side turn the 16×16 frame into a 44×44 touch area.
             auto settings = button("settings", {260, 42, 16, 16});
             settings->setTouchOutsets({14, 14, 14, 14});
             root.addSubview(settings);
         },
         {},
         ""},
        {"a button whose touch area the view around it cuts",
         [](ui::View& root) {
             // The outsets would reach window y 33 to 77, but the bar spans only 40 to 70. The
             // touch area is therefore 44×30.
             auto bar = std::make_shared<ui::View>(Rect{0, 40, 320, 30});
             bar->setOutletName("bar");
             auto settings = button("settings", {260, 7, 16, 16});
             settings->setTouchOutsets({14, 14, 14, 14});
             bar->addSubview(settings);
             root.addSubview(bar);
         },
         {},
         "settings (260,47 16×16) takes touches on 44×30 points"},
        {"a one-line title in a two-line frame that needs two lines",
         [](ui::View& root) { root.addSubview(label("title", {20, 100, 200, 48}, std::string(30, 'x'))); },
         {},
         "title (20,100 200×48) needs 2 lines of 200 points but holds 1"},
        {"a text in a frame shorter than a line",
         [](ui::View& root) { root.addSubview(label("unit", {20, 100, 200, 12}, "lux")); },
         {},
         "unit (20,100 200×12) needs 1 line of 200 points but holds 0"},
        {"an unnamed button under an unnamed text",
         [](ui::View& root) {
             // Without outlet names, the description uses the class, the text, the screen's
             // controller and the nearest named parent.
             auto group = std::make_shared<ui::View>(Rect{0, 400, 320, 168});
             group->setOutletName("group");
             group->addSubview(std::make_shared<ui::Button>(Rect{20, 20, 100, 44}));
             root.addSubview(group);
             auto hint = label("", {10, 430, 300, 24}, "Touch and hold");
             root.addSubview(hint);
         },
         {},
         "Label \"Touch and hold\" in LoggingController (10,430 146×24) is written over Button in group (20,420 100×44)"},
        {"a tooltip beside the button it explains, pointing at it",
         [](ui::View& root) {
             // The tooltip's arrow tip, at window (160,300), is the top middle of settings.
             root.addSubview(button("settings", {138, 300, 44, 44}));
             root.addSubview(tooltip({60, 200, 200, 100}));
         },
         {tooltipExplainingSettings()},
         ""},
        {"a tooltip placed from another button than the one it explains",
         [](ui::View& root) {
             root.addSubview(button("settings", {138, 300, 44, 44}));
             root.addSubview(button("cancel", {20, 500, 280, 44}));
             root.addSubview(tooltip({60, 400, 200, 100}));
         },
         {[] {
             // Without an arrow only the distance is checked. It runs from the bottom of settings
             // at 344 to the tooltip's top at 400, which is 56 points.
             auto overlay = tooltipExplainingSettings();
             overlay.arrowTip = nullptr;
             return overlay;
         }()},
         "tooltipView (60,400 200×100) explains settings (138,300 44×44) but lies 56 points away from it"},
        {"a tooltip beside the button it explains, pointing away from it",
         [](ui::View& root) {
             // The arrow still lands at (160,300), but settings spans only 20 to 64 across.
             root.addSubview(button("settings", {20, 300, 44, 44}));
             root.addSubview(tooltip({20, 200, 280, 100}));
         },
         {tooltipExplainingSettings()},
         "tooltipView (20,200 280×100) points at (160,300), not at settings (20,300 44×44)"},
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
             // The content ends at 548, but the label starts at content y 560 (window y 580).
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
             // As with the button above, the frame runs off the screen and its content cannot
             // move, so window y 620 is unreachable.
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
             // The content of 800 contains the label at content y 700 to 724, so scrolling can
             // show it.
             auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 20, 320, 548});
             scroll->setContentSize({320, 800});
             scroll->addSubview(label("last", {20, 700, 280, 24}, "The end"));
             root.addSubview(scroll);
         },
         {},
         ""},
        {"a message longer than its scroll view, read as it scrolls by",
         [](ui::View& root) {
             // 560 wide characters at 14 per 280-point line make 40 lines of 24, which is 960.
             // This matches the frame, and the 1000-tall content holds it all.
             auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 20, 320, 200});
             scroll->setContentSize({320, 1000});
             scroll->addSubview(label("message", {20, 0, 280, 960}, chineseCharacters(40 * 14), 0));
             root.addSubview(scroll);
         },
         {},
         ""},
        {"a message longer than its scroll view, whose end the content leaves out",
         [](ui::View& root) {
             // The content of 900 ends before the label's 960. With clipping off, the part past
             // 900 is still reported.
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
             // "Incandescent" measures 128, but the clipping box is only 100 wide.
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
             // The row's label is not treated as covering the button. Its text still needs 2 lines
             // of 100, and the default limit is 1.
             auto row = button("row", {20, 100, 280, 44});
             row->addSubview(label("rowLabel", {16, 10, 100, 24}, "Diffuser detection"));
             root.addSubview(row);
         },
         {},
         "rowLabel (36,110 100×24) needs 2 lines of 100 points but holds 1"},
        {"a backdrop that takes a tap anywhere",
         [](ui::View& root) {
             // A full-screen view taking taps, with nothing behind it, is expected to cause no
             // fault.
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
             // The body starts 10 points into the heading's frame, so their text overlaps.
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
             // A label inside the button it names is expected to cause no fault, unlike text laid
             // over a button from outside it.
             auto hold = button("hold", {112, 420, 96, 96});
             hold->addSubview(label("count", {0, 36, 96, 24}, "3"));
             root.addSubview(hold);
         },
         {},
         ""},
    };
    // Every case shares this 320×568 screen with a 20-point top inset, which makes the safe area
    // (0,20 320×548).
    ui::Screen::main().setBounds({0, 0, 320, 568});
    ui::Screen::main().setSafeAreaInsets({20, 0, 0, 0});
    for (const auto& c : cases) {
        // Each case gets a new controller and window, so no views carry over.
        auto screen = controller("Screen");
        auto window = show(screen);
        c.build(*screen->view());
        const auto problems = ui::layoutProblems(*window, c.overlays);
        if (c.expected.empty()) {
            // When no fault is expected, each reported problem becomes its own failure, with its
            // text.
            for (const auto& problem : problems) ADD_FAILURE() << c.what << ": " << problem.description;
        } else if (problems.size() != 1) {
            // More than one fault fails the case too, so one layout cannot pass by chance while
            // showing the expected text among others.
            ADD_FAILURE() << c.what << ": " << problems.size() << " faults" << (problems.empty() ? "" : ", " + problems.front().description);
        } else {
            // Problems name the screen's controller class; screens created here report
            // "LoggingController".
            EXPECT_EQ(problems.front().screen, "LoggingController") << c.what;
            EXPECT_NE(problems.front().description.find(c.expected), std::string::npos)
                << c.what << ": " << problems.front().description;
        }
        // Detaching the controller clears the window before the next case.
        window->setRootViewController(nullptr);
    }
}

// The check moves a scroll view through its places and puts it back where it stood, telling its
// delegate nothing: a person did not scroll.
TEST_F(LayoutCheckTest, PutsEveryScrollViewBackWithoutTellingItsDelegate) {
    // Counts every scrollViewDidScroll the delegate receives.
    struct Listener : ui::ScrollViewDelegate {
        int scrolled = 0;
        void scrollViewDidScroll(ui::ScrollView&) override { ++scrolled; }
    };
    ui::Screen::main().setBounds({0, 0, 320, 568});
    ui::Screen::main().setSafeAreaInsets({20, 0, 0, 0});
    auto screen = controller("Screen");
    auto window = show(screen);
    auto scroll = scrollView({0, 20, 320, 548}, 2000);
    scroll->addSubview(button("last", {20, 1900, 280, 44}));
    screen->view()->addSubview(scroll);
    auto listener = std::make_shared<Listener>();
    // The offset is set before the delegate is attached, so the starting position cannot add to
    // the count.
    scroll->setContentOffset({0, 300});
    scroll->setDelegate(listener);
    EXPECT_TRUE(ui::layoutProblems(*window).empty());
    // After the check has moved the scroll view through its places, it must stand at 300 again,
    // and the delegate must have heard nothing.
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 300}));
    EXPECT_EQ(listener->scrolled, 0);
    window->setRootViewController(nullptr);
}

}  // namespace
}  // namespace vantelo::test
