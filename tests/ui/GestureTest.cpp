/*
 * Checks gesture recognisers on views in a shown root: tap counts and their timing, interaction
 * having to be enabled, a delegate refusing touches, and how recognisers share touches with
 * controls. Time moves only through the environment's advanceBy, so timing follows those steps
 * rather than the wall clock.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::GestureRecognizerState;

using GestureTest = ShownRootTest;

TEST_F(GestureTest, TapRecognisersCountTapsThatFollowQuickly) {
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 200, 50});
    label->setUserInteractionEnabled(true);
    root->view()->addSubview(label);
    auto fiveTaps = std::make_shared<ui::TapGestureRecognizer>();
    fiveTaps->setNumberOfTapsRequired(5);
    int recognised = 0;
    fiveTaps->addAction([&](ui::GestureRecognizer& r) {
        EXPECT_EQ(r.state(), GestureRecognizerState::ended);
        ++recognised;
    });
    label->addGestureRecognizer(fiveTaps);
    // Four quick taps fall short of five. The fifth completes the run and fires once, in the ended
    // state.
    window->tap(*label, 4);
    EXPECT_EQ(recognised, 0);
    window->tap(*label);
    EXPECT_EQ(recognised, 1);
    window->tap(*label, 3);
    // Half a second between taps breaks the run, so the three earlier taps are dropped and the
    // next four are again short.
    env.advanceBy(0.5);  // too slow: the count starts again
    window->tap(*label, 4);
    EXPECT_EQ(recognised, 1);
    window->tap(*label);
    EXPECT_EQ(recognised, 2);
}

TEST_F(GestureTest, ALabelTakesNoTapsUnlessInteractionIsEnabled) {
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 200, 50});
    root->view()->addSubview(label);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    int recognised = 0;
    tap->addAction([&](ui::GestureRecognizer&) { ++recognised; });
    label->addGestureRecognizer(tap);
    // Interaction was never enabled on this label, so its recogniser never sees the tap.
    window->tap(*label);
    EXPECT_EQ(recognised, 0);
}

TEST_F(GestureTest, ADelegateMayRefuseATouchByTheViewItLandsOn) {
    struct SkipButton : ui::GestureRecognizerDelegate {
        // Refuses any touch whose view is the button, so only touches landing elsewhere reach the
        // recogniser.
        bool gestureRecognizerShouldReceive(ui::GestureRecognizer&, const ui::Touch& touch) override {
            return touch.view() != button;
        }
        std::shared_ptr<ui::View> button;
    };
    auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, 100, 100});
    root->view()->addSubview(button);
    auto delegate = std::make_shared<SkipButton>();
    delegate->button = button;
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->setCancelsTouchesInView(false);
    tap->setDelegate(delegate);
    std::vector<ui::Point> taps;
    tap->addAction([&](ui::GestureRecognizer& r) { taps.push_back(r.location(root->view().get())); });
    root->view()->addGestureRecognizer(tap);
    window->tap({50, 50});
    window->tap({200, 300});
    // The tap at (50, 50) lands on the 100 × 100 button and is refused. Only (200, 300) on the
    // root is recorded, in root coordinates.
    EXPECT_EQ(taps, std::vector<ui::Point>{(ui::Point{200, 300})});
}

TEST_F(GestureTest, AControlsOwnTapWinsOverAnAncestorsSingleTapRecogniser) {
    auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, 100, 100});
    root->view()->addSubview(button);
    int buttonTaps = 0;
    int recognised = 0;
    button->addAction(ui::ControlEvents::touchUpInside, [&](ui::Control&) { ++buttonTaps; });
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addAction([&](ui::GestureRecognizer&) { ++recognised; });
    root->view()->addGestureRecognizer(tap);
    window->tap({50, 50});
    EXPECT_EQ(buttonTaps, 1);
    // The button's own tap takes the touch, so the root's single-tap recogniser does not fire; a
    // tap off the button does reach it.
    EXPECT_EQ(recognised, 0);
    window->tap({200, 300});
    EXPECT_EQ(recognised, 1);
}

TEST_F(GestureTest, LongPressBeginsAfterItsDurationAndCancelsTheButtonsTouch) {
    auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, 100, 100});
    root->view()->addSubview(button);
    std::vector<std::string> seen;
    button->addAction(ui::ControlEvents::touchCancel, [&](ui::Control&) { seen.push_back("cancel"); });
    button->addAction(ui::ControlEvents::touchUpInside, [&](ui::Control&) { seen.push_back("upInside"); });
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->setMinimumPressDuration(0.7);
    press->addAction([&](ui::GestureRecognizer& r) {
        seen.push_back(r.state() == GestureRecognizerState::began ? "began" : "ended");
    });
    button->addGestureRecognizer(press);

    window->touchDown({50, 50});
    // 0.69 s is just under the 0.7 s minimum, so the lift is an ordinary button tap.
    env.advanceBy(0.69);
    window->touchUp();  // too short
    EXPECT_EQ(seen, std::vector<std::string>{"upInside"});
    seen.clear();
    window->touchDown({50, 50});
    env.advanceBy(0.7);
    // At exactly 0.7 s the press begins while the finger is still down, and the button's tracking
    // is cancelled. The later lift ends the press but sends no upInside.
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "cancel"}));
    window->touchUp();
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "cancel", "ended"}));
}

}  // namespace
}  // namespace vantelo::test
