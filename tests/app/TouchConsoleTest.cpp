// The touch console on a small screen of its own: which view a name designates, and each command
// acting through the same touch paths a finger uses, in virtual time.
#include "app/TouchConsole.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/av/AudioSession.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/services/TouchControlService.h"

namespace app {
namespace {

using ui::ControlEvents;
using ui::Rect;

// Tests that a TouchConsole finds views in a window by name and carries out text commands through
// ordinary touch handling, while the test environment's clock is advanced by hand. The fixture
// builds one screen where each view is placed to hit one case: hidden, transparent, off screen,
// disabled, covered, inside a view that takes no touches, or sharing its title with another. Every
// fixture button counts its control events per outlet in `events`, and the console's show hook
// records each echoed line with a text snapshot of the window. `perform` sends one line and lets
// virtual time run until the console is idle, returning what the console wrote to the error
// stream.
class ThreeRows : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    int numberOfComponents(ui::PickerView&) override { return 1; }
    int numberOfRowsInComponent(ui::PickerView&, int) override { return 3; }
    // Titles run "row 0" to "row 2"; the component argument is ignored because there is only one.
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int) override { return "row " + std::to_string(row); }
    // Records only selections the picker reports to its delegate, so a test can tell a person's
    // choice from a programmatic one.
    void didSelectRow(ui::PickerView&, int row, int) override { picked.push_back(row); }
    std::vector<int> picked;
};

class TouchConsoleTest : public ::testing::Test {
protected:
    // The views are built first, then the window is made key and drained, and only then is the
    // console created and started, so the first command already sees a laid-out screen.
    TouchConsoleTest() {
        window = std::make_shared<ui::Window>(Rect{0, 0, 390, 844});
        auto screen = std::make_shared<ui::ViewController>();
        root = std::make_shared<ui::View>(window->bounds());
        screen->setView(root);

        ok = button("okButton", "OK", {20, 100, 100, 44});
        status = add(std::make_shared<ui::Label>(), "status", {20, 60, 200, 30});
        // The label's text equals the button's outlet name, so resolving "okButton" must prefer
        // the outlet over the text shown.
        status->setText("okButton");  // outlet names win over texts
        button("cancelLeft", "Cancel", {20, 160, 100, 44});
        button("cancelRight", "Cancel", {200, 160, 100, 44});
        button("hiddenButton", "Gone", {20, 220, 100, 44})->setHidden(true);
        auto box = add(std::make_shared<ui::View>(), "box", {200, 220, 150, 60});
        box->setHidden(true);
        // This frame is relative to `box`; the button is unhidden itself but lies inside a hidden
        // parent.
        add(std::make_shared<ui::Button>(Rect{0, 0, 100, 44}), "insideHidden", {0, 0, 100, 44}, box.get());
        // Alpha 0 is reported as hidden, just like setHidden.
        button("transparent", "Faded", {20, 280, 100, 44})->setAlpha(0);
        // x = 1000 is past the window's width of 390, so nothing of it shows.
        button("offScreen", "Far", {1000, 280, 100, 44});
        button("later", "Later", {200, 280, 100, 44})->setEnabled(false);
        button("covered", "Under", {20, 340, 100, 44});
        // Added after "covered", so it lies above it: y 330 to 390 and x 0 to 150 enclose the
        // button's y 340 to 384 and x 20 to 120.
        add(std::make_shared<ui::View>(), "cover", {0, 330, 150, 60});
        auto inert = add(std::make_shared<ui::View>(), "inert", {200, 340, 150, 60});
        // With interaction off, the button inside is refused as disabled and the message names
        // this view.
        inert->setUserInteractionEnabled(false);
        add(std::make_shared<ui::Button>(Rect{0, 0, 100, 44}), "insideInert", {0, 0, 100, 44}, inert.get());
        hold = button("holdButton", "Hold", {145, 700, 100, 100});
        // Printed the other way round from the order they were added in.
        button("lowerNext", "Next", {250, 650, 100, 30});
        // lowerNext (y 650) is added before upperNext (y 20); the test expects Next#1 to be
        // upperNext, so numbering follows the printed, top-to-bottom order.
        button("upperNext", "Next", {250, 20, 100, 30});
        // A panel whose unnamed blur lies over a button.
        button("underPanel", "Under panel", {250, 100, 100, 40});
        auto panel = add(std::make_shared<ui::View>(), "panel", {240, 90, 140, 60});
        // The unnamed subview fills the panel, and a refused tap names the nearest named ancestor,
        // "panel".
        panel->addSubview(std::make_shared<ui::View>(Rect{0, 0, 140, 60}));

        list = add(std::make_shared<ui::ScrollView>(), "list", {0, 400, 390, 100});
        // The 390 by 100 list over a 1200 by 300 content lets the offset range from 0 to 810
        // across and 0 to 200 down.
        list->setContentSize({1200, 300});
        // At x 800 in the content it lies beyond the 390 points shown, so resolving it advises a
        // left swipe.
        add(std::make_shared<ui::Button>(), "farInTheList", {800, 20, 100, 44}, list.get())
            ->setTitle("Far in the list", ui::ControlState::normal);
        picker = add(std::make_shared<ui::PickerView>(), "picker", {0, 510, 390, 80});
        picker->setDataSource(rows);
        picker->setDelegate(rows);
        field = add(std::make_shared<ui::TextField>(), "field", {20, 600, 200, 40});

        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        env.drain();

        TouchConsole::Hooks hooks;
        hooks.window = [this] { return window; };
        hooks.show = [this](const std::string& line) {
            shown.push_back(line);
            // The snapshot is taken at the moment of showing, which lets the animation test check
            // what the screen held when it was printed.
            screens.push_back(ui::textSnapshot(*window));
        };
        hooks.quit = [this] { ++quits; };
        // The console writes its error messages to `errors`, which `perform` clears and reads back
        // for each line.
        console = std::make_shared<TouchConsole>(errors, std::move(hooks));
        // Lines received before start are only queued, as the last test shows.
        console->start();
    }

    template <typename T>
    std::shared_ptr<T> add(std::shared_ptr<T> view, const std::string& outlet, Rect frame, ui::View* parent = nullptr) {
        view->setFrame(frame);
        view->setOutletName(outlet);
        (parent ? *parent : *root).addSubview(view);
        return view;
    }
    std::shared_ptr<ui::Button> button(const std::string& outlet, const std::string& title, Rect frame) {
        auto made = add(std::make_shared<ui::Button>(), outlet, frame);
        made->setTitle(title, ui::ControlState::normal);
        // A counting action is hooked to each of these five events so tests can tell a tap
        // (touchUpInside) from a drag off the button (touchDragExit then touchUpOutside).
        for (unsigned event : {ControlEvents::touchDown, ControlEvents::touchUpInside, ControlEvents::touchUpOutside,
                               ControlEvents::touchDragExit, ControlEvents::touchCancel}) {
            made->addAction(event, [this, outlet, event](ui::Control&) { ++events[outlet][event]; });
        }
        return made;
    }
    // What `line` wrote on the error stream, once it is over (a scroll settled, its screen shown).
    std::string perform(const std::string& line) {
        // Emptied first so the result holds only this line's messages.
        errors.str("");
        console->receive(line);
        env.drain();
        // Gives up after 50 ticks of 0.04 s, that is 2 s of virtual time, even if the console is
        // still busy.
        for (int tick = 0; tick < 50 && console->isBusy(); ++tick) env.advanceBy(0.04);
        return errors.str();
    }
    // Reading through operator[] creates a zero entry, so events that never fired count as 0.
    int count(const std::string& outlet, unsigned event) { return events[outlet][event]; }

    vantelo::test::TestEnvironment env;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> root;
    std::shared_ptr<ui::Button> ok, hold;
    std::shared_ptr<ui::Label> status;
    std::shared_ptr<ui::ScrollView> list;
    std::shared_ptr<ui::PickerView> picker;
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<ThreeRows> rows = std::make_shared<ThreeRows>();
    // Outlet name, then control event mask, then how many times it fired.
    std::map<std::string, std::map<unsigned, int>> events;
    std::ostringstream errors;
    std::vector<std::string> shown;
    std::vector<std::string> screens;  // the window's text as each was shown
    int quits = 0;
    std::shared_ptr<TouchConsole> console;
};

TEST_F(TouchConsoleTest, NamesAreOutletsFirstThenTextsOfWhatIsShown) {
    struct Case {
        const char* name;
        const char* outlet;  // of the view found, or nullptr
        const char* reason = "";
    };
    // Matching is case-sensitive ("ok" finds nothing), a #N suffix also works when only one view
    // matches, and a hidden view stays refused even with a suffix.
    const Case cases[] = {
        {"okButton", "okButton"},
        {"OK", "okButton"},
        {"Later", "later", "a disabled button still reads as its title"},
        {"status", "status"},
        {"Cancel", nullptr, "\"Cancel\" is ambiguous on ViewController: 2 views; name one as Cancel#1 (cancelLeft) or Cancel#2 (cancelRight)"},
        {"hiddenButton", nullptr, "\"hiddenButton\" is hidden on ViewController"},
        {"Gone", nullptr, "\"Gone\" is hidden on ViewController"},
        {"insideHidden", nullptr, "\"insideHidden\" is hidden on ViewController"},
        {"transparent", nullptr, "\"transparent\" is hidden on ViewController"},
        {"offScreen", nullptr, "\"offScreen\" is hidden on ViewController"},
        {"Far in the list", nullptr, "\"Far in the list\" is hidden on ViewController, right of the visible part: swipe left"},
        {"Cancel#1", "cancelLeft"},
        {"Cancel#2", "cancelRight"},
        {"Cancel#3", nullptr,
         "\"Cancel#3\": 2 views called or showing \"Cancel\" on ViewController (Cancel#1 (cancelLeft) or Cancel#2 (cancelRight))"},
        {"Next", nullptr, "\"Next\" is ambiguous on ViewController: 2 views; name one as Next#1 (upperNext) or Next#2 (lowerNext)"},
        {"Next#1", "upperNext", "the first printed, not the first made"},
        {"OK#1", "okButton"},
        {"Gone#1", nullptr, "\"Gone#1\" is hidden on ViewController"},
        {"nothing", nullptr, "nothing on ViewController is called or shows \"nothing\""},
        {"ok", nullptr, "nothing on ViewController is called or shows \"ok\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // resolve returns either the view or the refusal text, with no "vantelo: " prefix and no
        // newline.
        const auto found = TouchConsole::resolve(*window, c.name);
        if (c.outlet) {
            ASSERT_TRUE(std::holds_alternative<std::shared_ptr<ui::View>>(found)) << std::get<std::string>(found);
            EXPECT_EQ(std::get<std::shared_ptr<ui::View>>(found)->outletName(), c.outlet);
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(found));
            EXPECT_EQ(std::get<std::string>(found), c.reason);
        }
    }
}

TEST_F(TouchConsoleTest, TapsGoThroughHitTestingAndRefusedOnesSayWhyAndDoNothing) {
    // A command that succeeds writes nothing to the error stream.
    EXPECT_EQ(perform("tap OK"), "");
    EXPECT_EQ(count("okButton", ControlEvents::touchUpInside), 1);
    EXPECT_EQ(shown, std::vector<std::string>{"tap OK"}) << "the screen is printed after the command";

    struct Case {
        const char* line;
        const char* error;
        const char* untouched;
    };
    const Case cases[] = {
        {"tap Later", "vantelo: \"Later\" is disabled\n", "later"},
        {"tap covered", "vantelo: \"covered\" is covered by cover\n", "covered"},
        {"tap underPanel", "vantelo: \"underPanel\" is covered by panel\n", "underPanel"},
        {"tap insideInert", "vantelo: \"insideInert\" is disabled (inert takes no touches)\n", "insideInert"},
        {"tap Cancel", "vantelo: \"Cancel\" is ambiguous on ViewController: 2 views; name one as Cancel#1 (cancelLeft) or Cancel#2 (cancelRight)\n", "cancelLeft"},
        {"hold Gone 1", "vantelo: \"Gone\" is hidden on ViewController\n", "hiddenButton"},
        {"drag nowhere 1 1", "vantelo: nothing on ViewController is called or shows \"nowhere\"\n", "okButton"},
        {"tap OK\x1b", "vantelo: nothing on ViewController is called or shows \"OK\\x1b\"\n", "okButton"},
        {"hold OK soon", "vantelo: SECONDS must be a number of seconds from 0 to 86400, not \"soon\"\n", "okButton"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // touchDown is compared before and after each line: a refused command must not deliver
        // even the start of a touch.
        const int before = count(c.untouched, ControlEvents::touchDown);
        EXPECT_EQ(perform(c.line), c.error);
        EXPECT_EQ(count(c.untouched, ControlEvents::touchDown), before);
    }
    // The one line shown is the opening "tap OK"; no refused command printed the screen.
    EXPECT_EQ(shown.size(), 1u) << "nothing happened, nothing to print";
}

// A button whose lower half lies below the screen is pressed where it shows, as a finger would:
// aimed at its middle, the tap would land outside the window and do nothing without a word.
TEST_F(TouchConsoleTest, AButtonPartlyBelowTheScreenIsTappedWhereItShows) {
    const double bottom = window->bounds().maxY();
    // The frame spans from 20 points above the bottom to 40 below it, so only its top 20 points
    // can receive a touch.
    button("halfShown", "Half shown", {20, bottom - 20, 100, 60});
    EXPECT_EQ(perform("tap halfShown"), "");
    EXPECT_EQ(count("halfShown", ControlEvents::touchUpInside), 1);
}

TEST_F(TouchConsoleTest, HoldLiftsTheFingerAfterItsTimeAndTheNextCommandWaitsForIt) {
    console->receive("hold Hold 2");
    // Both lines are queued before any time passes; the tap must wait for the hold to finish.
    console->receive("tap OK");
    env.drain();
    EXPECT_EQ(count("holdButton", ControlEvents::touchDown), 1);
    EXPECT_EQ(count("holdButton", ControlEvents::touchUpInside), 0);
    // At 1.96 s of a 2 s hold the finger is still down.
    env.advanceBy(1.96);
    EXPECT_EQ(count("holdButton", ControlEvents::touchUpInside), 0);
    EXPECT_EQ(count("okButton", ControlEvents::touchUpInside), 0) << "one finger: the tap waits";
    env.advanceBy(0.04);
    env.drain();
    EXPECT_EQ(count("holdButton", ControlEvents::touchUpInside), 1);
    EXPECT_EQ(count("okButton", ControlEvents::touchUpInside), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"hold Hold 2", "tap OK"}));
}

TEST_F(TouchConsoleTest, WaitLetsTheRunLoopRunBeforeTheNextCommand) {
    // The next line runs only once 1.5 s of virtual time have passed.
    console->receive("wait 1.5");
    console->receive("show");
    env.drain();
    env.advanceBy(1.46);
    EXPECT_TRUE(shown.empty());
    env.advanceBy(0.04);
    env.drain();
    EXPECT_EQ(shown, std::vector<std::string>{"show"});
}

TEST_F(TouchConsoleTest, DraggingOffAButtonLeavesItWithoutATap) {
    // The button covers y 700 to 800, so a drag 300 points up ends far outside it, giving
    // drag-exit and up-outside but no tap.
    EXPECT_EQ(perform("drag holdButton 0 -300"), "");
    EXPECT_EQ(count("holdButton", ControlEvents::touchDown), 1);
    EXPECT_EQ(count("holdButton", ControlEvents::touchDragExit), 1);
    EXPECT_EQ(count("holdButton", ControlEvents::touchUpOutside), 1);
    EXPECT_EQ(count("holdButton", ControlEvents::touchUpInside), 0);
}

TEST_F(TouchConsoleTest, SwipesAndDragsMoveAScrollViewsContentAgainstTheFinger) {
    // A swipe moves the content by half the view's width: 390 / 2 = 195.
    EXPECT_EQ(perform("swipe left list"), "");
    EXPECT_EQ(list->contentOffset().x, 195) << "half the view: what lies right comes in";
    // Dragging the finger 45 right pulls the content back: 195 - 45 = 150.
    EXPECT_EQ(perform("drag list 45 0"), "");
    EXPECT_EQ(list->contentOffset().x, 150);
    // With no name the swipe acts at the middle of the screen, y 422, which falls inside the
    // list's y 400 to 500; half its height of 100 gives 50.
    EXPECT_EQ(perform("swipe up"), "") << "the list lies in the middle of the screen";
    EXPECT_EQ(list->contentOffset().y, 50);
    EXPECT_EQ(perform("swipe up OK"), "vantelo: nothing at \"OK\" moves up\n");

    // The content stops at its ends, and a swipe it cannot follow moves nothing.
    EXPECT_EQ(perform("drag list -2000 -2000"), "");
    // 1200 - 390 = 810 and 300 - 100 = 200: the offset is clamped to these.
    EXPECT_EQ(list->contentOffset(), (ui::Point{810, 200})) << "the content's far corner at the bounds' far corner";
    EXPECT_EQ(perform("drag list 2000 2000"), "");
    EXPECT_EQ(list->contentOffset(), (ui::Point{0, 0}));
    // At offset 0 the content has nothing further to the left, so a right swipe is refused and
    // moves nothing.
    EXPECT_EQ(perform("swipe right list"), "vantelo: nothing at \"list\" moves right\n");
    EXPECT_EQ(list->contentOffset(), (ui::Point{0, 0}));
}

TEST_F(TouchConsoleTest, PickTurnsThePickerAsAPersonWouldAndRefusesRowsItDoesNotHave) {
    EXPECT_EQ(perform("pick picker 2"), "");
    EXPECT_EQ(picker->selectedRow(0), 2);
    EXPECT_EQ(rows->picked, std::vector<int>{2}) << "the delegate hears a person's choice";
    // Rows are counted from 0, so with 3 rows row 3 is out of range.
    EXPECT_EQ(perform("pick picker 3"), "vantelo: \"picker\" has 3 rows (0 to 2), not row 3\n");
    EXPECT_EQ(perform("pick OK 0"), "vantelo: \"OK\" is not a picker\n");
    // Neither refused pick changed the selection.
    EXPECT_EQ(picker->selectedRow(0), 2);
}

TEST_F(TouchConsoleTest, TypingGoesToTheFieldBeingEdited) {
    // Typing is refused until a tap has put a field into editing.
    EXPECT_EQ(perform("type 5.5"), "vantelo: no field is being edited (tap one first)\n");
    EXPECT_EQ(perform("tap field"), "");
    EXPECT_EQ(perform("type 5.5 lux"), "");
    EXPECT_EQ(field->text(), "5.5 lux");
}

// The touch lock is switched off only by a volume button (its notice says so), which the console
// must offer: without it a person at the terminal who locked the touches could not go on.
TEST_F(TouchConsoleTest, VolumeButtonsStepTheOutputVolumeAndSwitchTheTouchLockOff) {
    // Both are shared instances, so volume and lock state carry over between cases.
    auto& session = av::AudioSession::sharedInstance();
    auto& touchLock = vantelo::TouchControlService::shared();
    // Lets volume changes reach the touch lock, which they switch off.
    touchLock.observeVolume();
    // In steps of 0.0625: 0.875 goes to 0.9375, then to 1.0, where a further step changes nothing
    // and so leaves the lock on.
    session.setOutputVolume(0.875f);
    struct Case {
        const char* line;
        float volume;
        bool unlocks;  // false at the end of the scale: the volume does not change
    };
    const Case cases[] = {
        {"volume up", 0.9375f, true},
        {"volume up", 1.0f, true},
        {"volume up", 1.0f, false},
        {"volume down", 0.9375f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Locked again before each press so every case shows whether that press alone unlocked it.
        touchLock.setTouchesDisabled(true);
        shown.clear();
        EXPECT_EQ(perform(c.line), "");
        EXPECT_EQ(session.outputVolume(), c.volume);
        EXPECT_EQ(touchLock.isTouchesDisabled(), !c.unlocks);
        EXPECT_EQ(shown, std::vector<std::string>{c.line}) << "the screen is printed after the press";
    }
}

// A screen printed while it still moves shows a button that is fading out and not the tooltip that
// is growing: the person would tap the wrong one.
TEST_F(TouchConsoleTest, TheScreenIsPrintedOnceTheAnimationsTheCommandStartedHaveEnded) {
    struct Case {
        const char* name;
        bool endless;    // each animation's end starts another
        double printed;  // s after the tap
    };
    // In the second case each fade starts another, yet the screen is expected at 1.0 s, so waiting
    // for animations has an end.
    const Case cases[] = {{"a fade of 0.3 s", false, 0.3}, {"animations one after the other", true, 1.0}};
    bool again = false;
    // Fades the OK button to alpha 0.5 over 0.3 s, hides it on completion and, while `again` is
    // set, starts over.
    std::function<void()> fade = [&] {
        ui::View::animate(0.3, [&] { ok->setAlpha(0.5); }, [&](bool) {
            ok->setHidden(true);
            if (again) fade();
        });
    };
    // Added beside the counting actions, so each tap on OK starts a fade.
    ok->addAction(ControlEvents::touchUpInside, [&](ui::Control&) { fade(); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ok->setHidden(false);
        again = c.endless;
        shown.clear();
        screens.clear();
        console->receive("tap OK");
        env.drain();
        // Just before the expected moment nothing may have been printed yet.
        env.advanceBy(c.printed - 0.04);
        EXPECT_TRUE(shown.empty());
        env.advanceBy(0.04);
        env.drain();
        ASSERT_EQ(shown, std::vector<std::string>{"tap OK"});
        // The button hidden at the fade's end must not appear in the snapshot taken at printing
        // time.
        EXPECT_EQ(screens.front().find("button okButton"), std::string::npos) << screens.front();
        again = false;
        // Ends the chain and lets the last fade finish, so the next case starts from a settled
        // screen.
        env.advanceBy(0.3);
    }
}

// Some views are tapped several times in a row within 0.35 s of each other, which nobody types.
TEST_F(TouchConsoleTest, TapNameNTapsNTimesAsAFingerWould) {
    auto heading = add(std::make_shared<ui::Label>(), "heading", {20, 760, 200, 30});
    heading->setText("Calibration");
    // The label takes touches only once interaction is turned on, and its recognizer needs that.
    heading->setUserInteractionEnabled(true);
    auto sevenTaps = std::make_shared<ui::TapGestureRecognizer>();
    sevenTaps->setNumberOfTapsRequired(7);
    int recognised = 0;
    sevenTaps->addAction([&](ui::GestureRecognizer&) { ++recognised; });
    heading->addGestureRecognizer(sevenTaps);

    console->receive("tap heading 7");
    env.drain();
    // The seven taps are spaced in time, so the gesture is still unrecognised at 0.56 s and
    // recognised by 0.6 s.
    env.advanceBy(0.56);
    EXPECT_EQ(recognised, 0) << "a finger takes its time";
    env.advanceBy(0.04);
    EXPECT_EQ(recognised, 1);
    EXPECT_EQ(perform("show"), "");
    EXPECT_EQ(shown, (std::vector<std::string>{"tap heading 7", "show"})) << "printed once, after the last tap";
    EXPECT_EQ(perform("tap okButton 3"), "");
    EXPECT_EQ(count("okButton", ControlEvents::touchUpInside), 3);
}

// A darkened screen behind an overlay closes it when tapped: it is named on the screen, and a tap
// goes where it shows, beside the panel over its middle.
TEST_F(TouchConsoleTest, AViewThatTakesTapsIsListedAndTappedWhereItShows) {
    // Fills the window and is added on top of every view built by the fixture.
    auto backdrop = add(std::make_shared<ui::View>(), "backdrop", window->bounds());
    int taps = 0;
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addAction([&](ui::GestureRecognizer&) { ++taps; });
    backdrop->addGestureRecognizer(tap);
    // Covers the middle of the screen, y 300 to 600, so a tap on the backdrop must be aimed beside
    // it.
    add(std::make_shared<ui::View>(), "overlay", {0, 300, 390, 300});
    // A view with a tap gesture recognizer is listed in the snapshot with "(tap)" after its name.
    EXPECT_NE(ui::textSnapshot(*window).find("\n  view backdrop: (tap)\n"), std::string::npos) << ui::textSnapshot(*window);
    EXPECT_EQ(perform("tap backdrop"), "");
    EXPECT_EQ(taps, 1);
    // The full-window backdrop now lies over the OK button.
    EXPECT_EQ(perform("tap okButton"), "vantelo: \"okButton\" is covered by backdrop\n");
}

TEST_F(TouchConsoleTest, LinesWaitForTheStartAndQuitDropsWhatFollows) {
    // The hooks are given in order: show, quit, window, and a fourth left empty.
    auto waiting = std::make_shared<TouchConsole>(errors, TouchConsole::Hooks{
                                                              [this](const std::string& line) { shown.push_back(line); },
                                                              [this] { ++quits; },
                                                              [this] { return window; },
                                                              {},
                                                          });
    waiting->receive("tap OK");
    waiting->receive("quit");
    // Comes after "quit", so it is dropped when the queue runs.
    waiting->receive("tap OK");
    env.drain();
    EXPECT_EQ(count("okButton", ControlEvents::touchUpInside), 0) << "before the application launched";
    // The queued lines run only now: the tap, then quit.
    waiting->start();
    env.drain();
    EXPECT_EQ(count("okButton", ControlEvents::touchUpInside), 1);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(waiting->isBusy());
    waiting->receive("tap OK");
    env.drain();
    EXPECT_EQ(count("okButton", ControlEvents::touchUpInside), 1) << "nothing after quit";
}

}  // namespace
}  // namespace app
