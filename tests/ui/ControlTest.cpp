/*
 * Drives buttons, switches, segmented controls and text fields through a shown window, and checks
 * the control events, redraw counts and delegate calls they produce. The fixture's place puts a
 * control at (100, 100, 100, 40) in a freshly shown root and keeps that root and window. listen
 * then records each event's short name into events as it fires, so each test compares one ordered
 * list. Touches go through the window's touchDown, moveTouch, touchUp, cancelTouch and tap, so hit
 * testing, enabling and covering views all take part.
 */
#include <gtest/gtest.h>

#include <functional>

#include <opencv2/core.hpp>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "tests/support/KeyWindow.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::Button;
using ui::ControlEvents;
using ui::ControlState;

class ControlTest : public UiTest {
protected:
    // A window with `control` at (100, 100, 100, 40) on a plain root.
    void place(const std::shared_ptr<ui::Control>& control) {
        // Each call replaces root and window, so a test that places controls in a loop must close
        // the previous window itself, as the redraw test does.
        root = controller("Root");
        window = show(root);
        control->setFrame({100, 100, 100, 40});
        root->view()->addSubview(control);
    }
    std::vector<std::string> events;
    void listen(ui::Control& control) {
        // Each entry pairs one event with the name to record. The recorded order follows the order
        // in which the control fires its events, not the order of this table.
        const std::pair<unsigned, const char*> names[] = {
            {ControlEvents::touchDown, "down"},          {ControlEvents::touchUpInside, "upInside"},
            {ControlEvents::touchUpOutside, "upOutside"}, {ControlEvents::touchDragExit, "exit"},
            {ControlEvents::touchCancel, "cancel"},       {ControlEvents::valueChanged, "changed"},
            {ControlEvents::editingChanged, "edited"},
        };
        for (const auto& [event, name] : names) {
            // The name is copied into the closure because the array it came from is gone once
            // listen returns.
            control.addAction(event, [this, name = std::string(name)](ui::Control&) { events.push_back(name); });
        }
    }

    std::shared_ptr<LoggingController> root;
    std::shared_ptr<ui::Window> window;
};

// A state with no title or colour of its own falls back to the normal one, while disabled has its
// own title and shows Wait. Attributed titles then take over: the normal attributed title wins
// over the plain disabled title until disabled gets an attributed title too.
TEST_F(ControlTest, ButtonStatesWithoutValuesShowTheNormalStates) {
    Button button;
    button.setTitle("Next", ControlState::normal);
    button.setTitleColor(ui::Color::whiteColor(), ControlState::normal);
    button.setTitle("Wait", ControlState::disabled);
    EXPECT_EQ(button.title(ControlState::highlighted), "Next");
    EXPECT_EQ(button.title(ControlState::selected), "Next");
    EXPECT_EQ(button.title(ControlState::disabled), "Wait");
    EXPECT_EQ(button.titleColor(ControlState::selected), ui::Color::whiteColor());
    button.setHighlighted(true);
    EXPECT_EQ(button.displayedTitle(), "Next") << "a highlighted button keeps its text";
    button.setHighlighted(false);
    button.setEnabled(false);
    EXPECT_EQ(button.displayedTitle(), "Wait");
    button.setAttributedTitle(ui::AttributedString("Spaced"), ControlState::normal);
    EXPECT_EQ(button.displayedTitle(), "Spaced")
        << "the normal attributed title stands for every state without its own, over plain titles";
    button.setAttributedTitle(ui::AttributedString("Spaced wait"), ControlState::disabled);
    EXPECT_EQ(button.displayedTitle(), "Spaced wait");
}

// A screen sets its buttons again at every tick: what it sets again changes nothing on screen, so
// nothing is laid out or drawn; a title of another length is placed and drawn again.
TEST_F(ControlTest, SettingAButtonToWhatItShowsLaysOutAndDrawsNothing) {
    // Two 8 × 8 single-channel images that differ only in their fill, so switching from one to the
    // other is a real change of content.
    const auto picture = ui::Image::make(cv::Mat(8, 8, CV_8UC1, cv::Scalar(0)));
    const auto other = ui::Image::make(cv::Mat(8, 8, CV_8UC1, cv::Scalar(9)));
    struct Case {
        const char* name;
        std::function<void(Button&)> set;
        bool changes;
    };
    // Each case runs on a button already showing the title Next, in white, with picture, and
    // changes says whether it must redraw. Setting the disabled title while the button is enabled
    // is no visible change, since the shown state is normal.
    const Case cases[] = {
        {"same title", [](Button& b) { b.setTitle("Next", ControlState::normal); }, false},
        {"same colour", [](Button& b) { b.setTitleColor(ui::Color::whiteColor(), ControlState::normal); }, false},
        {"same image", [&](Button& b) { b.setImage(picture, ControlState::normal); }, false},
        {"same state", [](Button& b) { b.setEnabled(true); b.setSelected(false); b.setHighlighted(false); }, false},
        {"title of another state", [](Button& b) { b.setTitle("Wait", ControlState::disabled); }, false},
        {"longer title", [](Button& b) { b.setTitle("Next step", ControlState::normal); }, true},
        {"other colour", [](Button& b) { b.setTitleColor(ui::Color::blackColor(), ControlState::normal); }, true},
        {"other image", [&](Button& b) { b.setImage(other, ControlState::normal); }, true},
        {"disabled", [](Button& b) { b.setEnabled(false); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = std::make_shared<Button>();
        button->setTitle("Next", ControlState::normal);
        button->setTitleColor(ui::Color::whiteColor(), ControlState::normal);
        button->setImage(picture, ControlState::normal);
        // Both accessors run before the baseline counts are taken, so whatever their first use
        // sets up is drawn in the first drain and not charged to the case.
        button->titleLabel();
        button->imageView();
        place(button);
        env.drain();
        // The counters are compared before and after the case rather than reset, so only their
        // difference matters.
        const auto layouts = ui::View::layoutPassCount();
        const auto displays = ui::View::displayCount();
        c.set(*button);
        env.drain();
        // A changed case must draw. Only unchanged cases are also held to zero layout passes;
        // whether a changed case lays out is not checked.
        EXPECT_EQ(ui::View::displayCount() > displays, c.changes);
        if (!c.changes) {
            EXPECT_EQ(ui::View::layoutPassCount(), layouts);
        }
        // Closing and draining ends this case's window before the next button is placed in a new
        // one.
        closeKeyWindow(window);
        env.drain();
    }
}

// A lift inside sends upInside. Dragging to y 300, below the 100 to 140 frame, sends exit and
// clears the highlight, and the lift there sends upOutside. A cancelled touch sends cancel and no
// lift event.
TEST_F(ControlTest, TouchesThroughTheWindowSendTheControlEvents) {
    auto button = std::make_shared<Button>();
    place(button);
    listen(*button);
    ASSERT_TRUE(window->touchDown({150, 120}));
    EXPECT_TRUE(button->isHighlighted());
    window->touchUp();
    EXPECT_FALSE(button->isHighlighted());
    window->touchDown({150, 120});
    window->moveTouch({150, 300});
    EXPECT_FALSE(button->isHighlighted());
    window->touchUp();
    window->touchDown({150, 120});
    window->cancelTouch();
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upInside", "down", "exit", "upOutside", "down", "cancel"}));
}

// A control drawn smaller than a finger takes touches within its outsets, and a lift there is
// inside it.
TEST_F(ControlTest, ATouchWithinItsTouchOutsetsReachesAControl) {
    auto button = std::make_shared<Button>();
    place(button);
    // With an outset of 10 above the frame, the touchable top edge moves from y 100 to 90. The
    // touch at 95 lands, while the one at 85 misses and sends nothing.
    button->setTouchOutsets({10, 0, 10, 0});
    listen(*button);
    window->touchDown({150, 95});
    window->touchUp();
    window->touchDown({150, 85});
    window->touchUp();
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upInside"}));
}

TEST_F(ControlTest, CancelTrackingSendsNothingAndTheLaterLiftSendsNothing) {
    auto button = std::make_shared<Button>();
    place(button);
    listen(*button);
    window->touchDown({150, 120});
    // Cancelling mid-touch drops the highlight and the tracking without sending cancel, so the
    // later lift sends nothing either.
    button->cancelTracking();
    EXPECT_FALSE(button->isHighlighted());
    window->touchUp();
    EXPECT_EQ(events, std::vector<std::string>{"down"});
}

// Of three taps, the disabled one and the one under a full-screen cover send nothing. Only the tap
// after the cover goes fully transparent reaches the button.
TEST_F(ControlTest, DisabledOrCoveredControlsGetNoTouches) {
    auto button = std::make_shared<Button>();
    place(button);
    listen(*button);
    button->setEnabled(false);
    window->tap(*button);
    button->setEnabled(true);
    auto cover = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 667});
    root->view()->addSubview(cover);
    window->tap(*button);
    cover->setAlpha(0);  // an invisible dark overlay lets touches through
    window->tap(*button);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upInside"}));
}

// The button holds its target only weakly. Once the last shared owner resets, the target has
// expired, and the second sendActions must skip it rather than call it.
TEST_F(ControlTest, TargetsAreHeldWeaklyAndSkippedOnceGone) {
    struct Target {
        void tapped(Button& sender) { titles.push_back(sender.displayedTitle()); }
        std::vector<std::string> titles;
    };
    auto button = std::make_shared<Button>();
    button->setTitle("Go", ControlState::normal);
    auto target = std::make_shared<Target>();
    button->addTarget(target, &Target::tapped, ControlEvents::touchUpInside);
    button->sendActions(ControlEvents::touchUpInside);
    EXPECT_EQ(target->titles, std::vector<std::string>{"Go"});
    std::weak_ptr<Target> gone = target;
    target.reset();
    EXPECT_TRUE(gone.expired()) << "the button does not keep its target alive";
    button->sendActions(ControlEvents::touchUpInside);
}

TEST_F(ControlTest, SwitchesAndSegmentedControlsChangeOnTapsButNotInCode) {
    auto toggle = std::make_shared<ui::Switch>();
    place(toggle);
    listen(*toggle);
    // Setting the switch on in code sends no event. Only the tap flips it back off, and it sends
    // changed between down and upInside.
    toggle->setOn(true);
    EXPECT_TRUE(events.empty());
    window->tap(*toggle);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(events, (std::vector<std::string>{"down", "changed", "upInside"}));

    auto segments = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"lux", "fc"});
    root->view()->addSubview(segments);
    segments->setFrame({0, 300, 200, 30});
    // Index 5 is beyond the two segments and leaves no segment selected. The 200 pt frame splits
    // into two 100 pt segments, so the tap at x 150 picks index 1.
    segments->setSelectedSegmentIndex(5);
    EXPECT_EQ(segments->selectedSegmentIndex(), ui::SegmentedControl::noSegment);
    window->tap({150, 315});
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
}

TEST_F(ControlTest, TextFieldsAskTheirDelegateBeforeEveryTypedChange) {
    struct DigitsOnly : ui::TextFieldDelegate {
        bool textFieldShouldChangeCharacters(ui::TextField&, ui::TextRange range, const std::string& text) override {
            ranges.push_back(range);
            // Accepts only text made of digits; an empty replacement, as a backspace sends, passes
            // too.
            return text.find_first_not_of("0123456789") == std::string::npos;
        }
        void textFieldDidEndEditing(ui::TextField&) override { ++ended; }
        std::vector<ui::TextRange> ranges;
        int ended = 0;
    };
    auto field = std::make_shared<ui::TextField>();
    auto delegate = std::make_shared<DigitsOnly>();
    field->setDelegate(delegate);
    place(field);
    listen(*field);
    window->tap(*field);
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(field->type("12"));
    EXPECT_FALSE(field->type("a"));
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "1");
    // Each range is {location, length} in the text before the change: typing 12 into empty text at
    // 0, typing a at the end at 2, and deleting the last character over {1, 1}. The refused a
    // leaves 12, so the backspace leaves 1.
    EXPECT_EQ(delegate->ranges, (std::vector<ui::TextRange>{{0, 0}, {2, 0}, {1, 1}}));
    root->view()->endEditing(true);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate->ended, 1);
    // Two edits went through, the typed 12 and the deletion; the refused a sends no
    // editingChanged.
    EXPECT_EQ(std::count(events.begin(), events.end(), "edited"), 2);
}

TEST_F(ControlTest, AChangeIsAppliedToTheTextTheDelegateLeftWithTheRangeClamped) {
    struct DropsLeadingZeros : ui::TextFieldDelegate {
        bool textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange, const std::string&) override {
            auto text = field.text().value_or("");
            // Strips leading zeros from the current text. On all zeros find_first_not_of gives
            // npos, which is clamped to the size, so 0 becomes the empty string.
            field.setText(text.substr(std::min(text.find_first_not_of('0'), text.size())));
            return true;
        }
    };
    auto field = std::make_shared<ui::TextField>();
    auto delegate = std::make_shared<DropsLeadingZeros>();
    field->setDelegate(delegate);
    place(field);
    listen(*field);
    // The text 0 is emptied by the delegate, and the 5 goes in at position 0, leaving 5.
    field->setText("0");
    EXPECT_TRUE(field->type("5"));
    EXPECT_EQ(field->text(), "5");
    // The delegate leaves 105. The insertion at the old end, 4, is clamped to 3, which gives 1059.
    field->setText("0105");
    EXPECT_TRUE(field->type("9"));
    EXPECT_EQ(field->text(), "1059");
    field->setText("00");
    // The delegate empties 00, so range {1, 1} is clamped to {0, 0} and the 7 is inserted into
    // empty text.
    EXPECT_TRUE(field->replace({1, 1}, "7"));
    EXPECT_EQ(field->text(), "7");
    EXPECT_EQ(std::count(events.begin(), events.end(), "edited"), 3);
}

TEST_F(ControlTest, ReplacingTextCountsUtf16UnitsAndRefusesSplitCharacters) {
    // The emoji takes two UTF-16 units at 1 and 2, so {1, 2} replaces it whole. {2, 1} starts
    // inside it and gives nullopt, as does location 3, past the end of the two-unit text.
    EXPECT_EQ(ui::replacingCharacters("a😀b", {1, 2}, "x"), "axb");
    EXPECT_EQ(ui::replacingCharacters("a😀b", {2, 1}, "x"), std::nullopt);
    EXPECT_EQ(ui::replacingCharacters("ab", {3, 0}, "x"), std::nullopt);
}

}  // namespace
}  // namespace vantelo::test
