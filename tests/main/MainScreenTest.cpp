// The main screen and its measurement pages as a person sees them, in virtual time: what the
// window's text shows after launch, page turns, the hold in both modes, speech, rounding, units
// and the advanced readings, and the screen's life with the screens it opens.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/av/CaptureDevice.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/InterfaceError.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PresentationRecorder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "tests/main/FirstStartFixture.h"
#include "tests/main/MainScreenFixture.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/support/AppState.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/CoreUserDefaultsMock.h"
#include "vantelo/measure/LightSources.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/services/TextToSpeechService.h"
#include "vantelo/services/TouchControlService.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/support/SettingsKeys.h"
#include "vantelo/main/MainViewController.h"
#include "vantelo/main/MeasurementContentViewController.h"
#include "vantelo/main/MeasurementPageViewController.h"
#include "vantelo/main/MeasuringPause.h"
#include "vantelo/main/ReturnedToMainDelegate.h"

namespace vantelo {
namespace {

namespace keys = SettingsKey;
// Every reading is set to this quiet NaN to check that the pages leave out their value labels
// altogether, rather than printing something like "nan".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using Direction = ui::PageViewController::NavigationDirection;

// A plain substring search over the text snapshot. The tests pass whole lines, with their leading
// indent and trailing newline, so "806\n" cannot match a longer value such as "8060".
bool mainTextContains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A screen that pauses measuring while it is shown, as the settings and the guides do.
class PausingScreen : public ui::ViewController {
public:
    // Pauses after the base call each time the screen comes on screen. The tests expect
    // Core::shared().onHold to be true while it is shown, with nothing posted to the engine's
    // centre.
    void viewWillAppear(bool animated) override {
        ui::ViewController::viewWillAppear(animated);
        pauseMeasuring();
    }
    // Resumes before the base call. Whether measuring really resumes is decided inside
    // resumeMeasuring. The case table below expects a resume only when the screen is being
    // dismissed, has a delegate and no latch is held.
    void viewWillDisappear(bool animated) override {
        resumeMeasuring(*this, mainViewDelegate);
        ui::ViewController::viewWillDisappear(animated);
    }
    // A weak reference, so the pausing screen never owns the main screen. It is left empty when
    // some other screen opened it, which the tests treat as "opened elsewhere".
    std::weak_ptr<ReturnedToMainDelegate> mainViewDelegate;
};

// Adds helpers that drive the shown main screen through its page view controller, its hold button
// and its outlets, and that read the shared engine's readings and the haptic recorder.
class MainScreenTest : public test::MainScreenFixture {
protected:
    // The readings are chosen so each page shows a different number: 806.04 PPFD shows as 806,
    // 52.2 DLI as 52.2, 43276 lux as 43000 and 3500 K as 3500.
    MainScreenTest() {
        // Nothing moves virtual time here unless a test does, so the engine's readings are the
        // ones a test sets.
        setReadings(806.04, 52.2, 43276, 4020.4, 3500);
    }

    // Writes the engine's fields directly and notifies nobody. The tests follow it with update()
    // or show(), so the screen picks up the new values from the next engine update.
    static void setReadings(double ppfd, double dli, double lux, double fc, double cct) {
        auto& core = Core::shared();
        core.ppfd = ppfd;
        core.dli = dli;
        core.lux = lux;
        core.fc = fc;
        core.cct = cct;
    }
    // One engine update, as the engine's ticker posts it.
    static void update() { Core::shared().notifications.post(NotificationName::coreUpdated25Fps, 0); }

    // Returns the front controller of the page view controller, or null when it has none or it is
    // not a content page. Tests dereference the result only after show().
    std::shared_ptr<MeasurementContentViewController> page() const {
        auto& pages = screen->measurementPageViewController->viewControllers();
        return pages.empty() ? nullptr : std::dynamic_pointer_cast<MeasurementContentViewController>(pages.front());
    }
    // The result of the swipe is dropped here. The drain lets the page turn and the stored page
    // index settle before the test reads the text.
    void swipe(Direction direction) {
        screen->measurementPageViewController->swipe(direction);
        env.drain();
    }
    // Takes the centre in window coordinates, because touchDown and hitTest take points in the
    // window.
    ui::Point centreOf(const ui::View& view) const {
        const auto frame = view.frameInWindow();
        return {frame.midX(), frame.midY()};
    }
    // A failed ASSERT returns from this helper only. The drain is then skipped and the test goes
    // on with the failure recorded, instead of lifting a touch it never made.
    void press() {
        ASSERT_TRUE(window->touchDown(centreOf(*screen->holdButton)));
        env.drain();
    }
    void lift() {
        window->touchUp();
        env.drain();
    }
    // The view of the main screen with this outlet name (also views connected by action only).
    std::shared_ptr<ui::View> outlet(const std::string& name) const {
        // A lambda cannot name itself, so the recursion goes through a std::function. The search
        // is depth first, and the first match in subview order wins.
        std::function<std::shared_ptr<ui::View>(const std::shared_ptr<ui::View>&)> find =
            [&](const std::shared_ptr<ui::View>& view) -> std::shared_ptr<ui::View> {
            if (view->outletName() == name) return view;
            for (const auto& child : view->subviews()) {
                if (auto found = find(child)) return found;
            }
            return nullptr;
        };
        // The search starts at the main screen's root view. The throw makes a renamed outlet fail
        // with its name instead of dereferencing null.
        auto found = find(screen->view());
        if (!found) throw std::runtime_error("no view " + name);
        return found;
    }
    // The count adds up since the recorder was last cleared, so tests that compare exact counts
    // clear it first or count the haptics of the showing.
    static std::size_t selectionHaptics() { return ui::HapticRecorder::shared().count(ui::HapticKind::selection); }
};

// Launch ----------------------------------------------------------------------------------------

TEST_F(MainScreenTest, LaunchShowsThePpfdPageWithItsReadingAndTheLightSource) {
    show();
    const auto shown = text();
    // rfind with position 0 is a starts-with test: the snapshot must open with the root
    // controller's line.
    EXPECT_EQ(shown.rfind("[MainViewController]\n", 0), 0u) << shown;
    for (const char* line : {"  label pageDescriptionLabel: Light for photosynthesis\n",
                             "  label measurementValueLabel: 806\n", "  label measurementUnitLabel: PPFD\n",
                             "  label measurementUnitDescriptionLabel: µmol/m²/s\n", "  page paginationControl: 1 of 4\n",
                             "  button lightSourceMenuButton: (image cfl-red)\n", "  button settingsButton: (image icon-settings)\n",
                             "  button holdButton: (image hold-button)\n"}) {
        EXPECT_TRUE(mainTextContains(shown, line)) << line << "in\n" << shown;
    }
    // These names must not appear at all on a fresh launch, whether as labels, overlays,
    // onboarding or the DLI page's hours label.
    for (const char* absent : {"holdLabel", "developerButton", "diffuserButton", "peakValueLabel", "underWater",
                               "measurementInfoTitleLabel", "onboarding", "dliHrsLabel"}) {
        EXPECT_FALSE(mainTextContains(shown, absent)) << absent << " in\n" << shown;
    }
    EXPECT_TRUE(AppState::isHoldLatched() == false);
}

// The screen sets its image and readings again at every engine tick (25 a second): a tick that
// shows what was shown must not lay out any view; a wider reading is placed again.
TEST_F(MainScreenTest, ATickThatChangesNothingLaysOutNoView) {
    show();
    // A first update brings the screen in line with the engine. That makes the measured tick below
    // one that changes nothing.
    update();
    env.drain();
    // layoutPassCount is a running counter over all views, so only the difference across one tick
    // is compared.
    auto before = ui::View::layoutPassCount();
    update();
    env.drain();
    EXPECT_EQ(ui::View::layoutPassCount() - before, 0u);
    EXPECT_TRUE(mainTextContains(text(), "  label measurementValueLabel: 806\n")) << text();

    // At 1203.5 the value widens from three digits to four (1204), so the value label must be laid
    // out again.
    setReadings(1203.5, 52.2, 43276, 4020.4, 3500);
    before = ui::View::layoutPassCount();
    update();
    env.drain();
    EXPECT_GT(ui::View::layoutPassCount() - before, 0u);
    // Either form passes. The test fixes the rounding of 1203.5 to 1204, not the grouping
    // separator.
    EXPECT_TRUE(mainTextContains(text(), "  label measurementValueLabel: 1,204\n") ||
                mainTextContains(text(), "  label measurementValueLabel: 1204\n")) << text();
}

// The same with what a returning user sees after start: the diffuser button and its tooltip (no
// diffuser detected) and the guides tooltip. A tick that shows what was shown lays out and draws
// nothing; a new reading draws again.
TEST_F(MainScreenTest, ATickThatChangesNothingLaysOutAndDrawsNothingBesideTheNotices) {
    auto& defaults = foundation::UserDefaults::standard();
    // An open count of 5 with the guides unseen sets up the guides tooltip that the case comment
    // expects a returning user to see.
    defaults.setInteger(keys::openCountSinceOnboarding, 5);
    defaults.setBool(keys::hasSeenGuides, false);
    // With diffuser detection off and isDiffused false, the screen treats no diffuser as present,
    // so the diffuser button and its tooltip show.
    Core::shared().setDiffuserDetectionEnabled(false);
    show();
    Core::shared().isDiffused = false;
    // Fifty ticks at 0.04 s each make up two seconds of virtual time, at the engine ticker's pace
    // of 25 updates a second.
    for (int tick = 0; tick < 50; ++tick) {
        update();
        env.advanceBy(0.04);
    }
    // The engine ran in virtual time; the screen catches up with it at the next tick.
    update();
    env.drain();
    const auto shown = text();
    for (const char* line : {"button diffuserButton", "button primaryButton: Learn more",
                             "label textLabel: Check out the guides"}) {
        EXPECT_TRUE(test::contains(shown, line)) << line << " in\n" << shown;
    }

    // Both counters are read before five unchanged ticks. Neither a layout pass nor a display may
    // happen, and the text must stay identical.
    const auto layouts = ui::View::layoutPassCount();
    const auto displays = ui::View::displayCount();
    for (int tick = 0; tick < 5; ++tick) {
        update();
        env.drain();
    }
    EXPECT_EQ(ui::View::layoutPassCount() - layouts, 0u);
    EXPECT_EQ(ui::View::displayCount() - displays, 0u);
    EXPECT_EQ(text(), shown);

    // 811.7 shows as 812, the same width as 806. Only a redraw is required here, not a new layout.
    setReadings(811.7, 52.2, 43276, 4020.4, 3500);
    update();
    env.drain();
    EXPECT_GT(ui::View::displayCount() - displays, 0u);
    EXPECT_TRUE(test::contains(text(), "  label measurementValueLabel: 812\n")) << text();
}

// Each case sets the launch state, and the last two columns give the expected outcome: whether the
// welcome screen is presented full screen, and whether camera access gets asked.
TEST_F(MainScreenTest, EachShowingTakesTheLaunchDecision) {
    struct Case {
        const char* name;
        bool terms, walkthrough, screenshots, onHold;
        bool welcome, cameraAsked;
    };
    // Only the returning user (terms and walkthrough done, no screenshot argument, no hold)
    // expects a camera request. Only the first start expects the welcome screen.
    const Case cases[] = {
        {"first start", false, false, false, false, true, false},
        {"terms accepted", true, false, false, false, false, false},
        {"returning user", true, true, false, false, false, true},
        {"screenshot mode", true, true, true, false, false, false},
        {"latched hold kept", true, true, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // relaunch clears what a launch registered, so each case registers the extensions and
        // interface files again before showing.
        env.relaunch();
        installInterfaceExtensions();
        registerInterfaceFiles();
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setBool(keys::hasAcceptedTerms, c.terms);
        defaults.setBool(keys::hasViewedWalkthrough, c.walkthrough);
        // The "automated-screenshots" argument is set only for the screenshot case. It is reset
        // after the loop so the argument list does not carry over.
        foundation::ProcessInfo::processInfo().setArguments(
            c.screenshots ? std::vector<std::string>{"vantelo", "automated-screenshots"} : std::vector<std::string>{"vantelo"});
        // onHold is set before show() so the "latched hold kept" case launches with a hold already
        // in place.
        Core::shared().onHold = c.onHold;
        show();
        const auto& presented = ui::PresentationRecorder::shared().records();
        // The welcome check looks at the last presentation only, and the empty() guard covers
        // cases where nothing was presented.
        EXPECT_EQ(!presented.empty() && presented.back().presented == "WelcomeViewController", c.welcome) << text();
        if (c.welcome) {
            EXPECT_EQ(presented.back().style, ui::ModalPresentationStyle::fullScreen);
        }
        // The test treats a stored value in hasCameraAccess as proof that access was asked. It
        // expects one only in the returning-user case.
        EXPECT_EQ(CameraService::shared().hasCameraAccess.load().has_value(), c.cameraAsked);
        // Each case takes the screen and window down and drains, so the next case's show() builds
        // a fresh screen.
        window->setRootViewController(nullptr);
        screen.reset();
        window.reset();
        env.drain();
    }
    foundation::ProcessInfo::processInfo().setArguments({"vantelo"});
}

// The info button opens a screen that no test has registered. The expected outcome is a
// ui::InterfaceError whose message names that screen.
TEST_F(MainScreenTest, AScreenNotBuiltYetIsAProgrammingErrorThatNamesIt) {
    show();
    try {
        window->tap(*screen->infoButton);
        FAIL() << "opening an unregistered screen must not pass silently";
    } catch (const ui::InterfaceError& error) {
        EXPECT_TRUE(mainTextContains(error.what(), "ModalWebviewViewController")) << error.what();
    }
}

TEST_F(MainScreenTest, TheLayoutFollowsTheDevice) {
    // With the first argument true the spacing is 120. Otherwise, heights below 700 give 32,
    // heights from 700 to 749 give 80, and heights from 750 on give the tooltip's height.
    EXPECT_EQ(MainViewController::diffuserButtonSpacing(true, 500), 120);
    EXPECT_EQ(MainViewController::diffuserButtonSpacing(false, 699), 32);
    EXPECT_EQ(MainViewController::diffuserButtonSpacing(false, 700), 80);
    // From the tall height on, the diffuser notice lies between the indicator and the button.
    EXPECT_EQ(MainViewController::diffuserButtonSpacing(false, 749), 80);
    EXPECT_EQ(MainViewController::diffuserButtonSpacing(false, 750), MainViewController::DIFFUSER_TOOLTIP_HEIGHT);

    auto& catalogue = device::ModelCatalogue::shared();
    // Throws with the model's name instead of dereferencing an empty optional, so a catalogue
    // without the model fails readably.
    auto model = [&](const char* name) {
        auto found = catalogue.byDisplayName(name);
        if (!found) throw std::runtime_error(std::string("no model ") + name);
        return *found;
    };
    struct Case {
        const char* name;
        device::Model model;
        bool rounded;
    };
    const Case cases[] = {
        {"iPhone 12", model("iPhone 12"), true},
        {"simulated iPhone 12 mini", device::ModelCatalogue::simulator(model("iPhone 12 mini")), true},
        {"iPhone XR", model("iPhone X\u0280"), true},
        {"iPad Pro 13-inch (M4)", model("iPad Pro (13-inch) (M4)"), true},
        {"iPhone 8", model("iPhone 8"), false},
        {"iPad Air (3rd generation)", model("iPad Air (3rd generation)"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        catalogue.setCurrent(c.model);
        // Developer mode is switched on exactly for the rounded cases, so the developer button is
        // expected to show only on those devices.
        foundation::UserDefaults::standard().setBool(keys::developerMode, c.rounded);
        show();
        // Rounded devices add 44 points: the top buttons sit at 16 + 44 = 60, the hold label at 20
        // + 44 = 64, and the image corners get a radius of 42.
        const double extra = c.rounded ? 44 : 0;
        EXPECT_EQ(screen->infoButtonTopMargin->constant(), 16 + extra);
        EXPECT_EQ(screen->settingsButtonTopMargin->constant(), 16 + extra);
        EXPECT_EQ(screen->holdLabelTopMargin->constant(), 20 + extra);
        EXPECT_EQ(screen->imageView->layer().cornerRadius(), c.rounded ? 42 : 0);
        // On rounded devices only the two top corners of underWaterTopTop are masked, and on the
        // others all four.
        EXPECT_EQ(screen->underWaterTopTop->layer().maskedCorners(),
                  c.rounded ? ui::CornerMask::minXMinY | ui::CornerMask::maxXMinY : ui::CornerMask::all);
        // Checks the laid-out frame as well as the constant, so the constraint must really reach
        // the button.
        EXPECT_EQ(outlet("settingsButton")->frameInWindow().minY(), 16 + extra) << "laid out by its constraint";
        EXPECT_EQ(mainTextContains(text(), "button developerButton: (image icon-developer)"), c.rounded) << text();
        // A finger on any of the top buttons reaches that button, the developer button included.
        for (const std::shared_ptr<ui::View>& button : {outlet("settingsButton"), std::shared_ptr<ui::View>(screen->infoButton.get()),
                                                        std::shared_ptr<ui::View>(screen->developerButton.get())}) {
            // Hidden buttons are skipped. Each visible one must be the view hit at its own centre,
            // so no other view lies over it.
            if (button->isHidden()) continue;
            const auto hit = window->hitTest(button->frameInWindow().center());
            EXPECT_EQ(hit ? hit->outletName() : "nothing", button->outletName()) << text();
        }
        // Clearing the root controller and draining takes this case's screen down before the next
        // device is set.
        window->setRootViewController(nullptr);
        env.drain();
    }
}

// The top buttons and the hold label lie below the safe area's top as the view has it when it lays
// out, not as the screen had it when it was built.
TEST_F(MainScreenTest, TheTopControlsKeepBelowTheSafeAreaTheViewHasWhenItLaysOut) {
    // The model is chosen for its 62-point sensor housing. setDisplayOf gives the main screen that
    // model's display, and the ASSERT stops the test if it cannot.
    const auto model = *device::ModelCatalogue::shared().byDisplayName("iPhone 16 Pro");  // a 62-point sensor housing
    device::ModelCatalogue::shared().setCurrent(model);
    ASSERT_TRUE(ui::Screen::main().setDisplayOf(model));
    show();
    const auto tops = [&] {
        return std::vector<double>{screen->infoButton->frameInWindow().minY(), outlet("settingsButton")->frameInWindow().minY(),
                                   screen->holdLabel->frameInWindow().minY()};
    };
    // The corners' margin (16 + 44) would leave them under the housing: 8 points below it instead.
    EXPECT_EQ(tops(), (std::vector<double>{70, 70, 74}));
    // A safe-area top of 100 puts the buttons at 100 + 8 = 108, above the 60 of the corners'
    // margin. The hold label stays 4 below, at 112.
    window->setSafeAreaInsets({100, 0, 34, 0});
    env.drain();
    EXPECT_EQ(tops(), (std::vector<double>{108, 108, 112}));
    // At a top of 20, 20 + 8 = 28 is less than the corners' margin of 60, so the buttons fall back
    // to 60 and the hold label to 64.
    window->setSafeAreaInsets({20, 0, 34, 0});
    env.drain();
    EXPECT_EQ(tops(), (std::vector<double>{60, 60, 64})) << "the corners' margin, as the screen set it when it loaded";
    // After the safe area shrinks back, the constraint's constant reads 60, the 16 + 44 corners'
    // margin.
    EXPECT_EQ(screen->settingsButtonTopMargin->constant(), 60);
}

// The pages start 8 points below the top buttons wherever the view's own safe area puts those,
// and the measurement square keeps in the pages' middle, when the view lays out.
TEST_F(MainScreenTest, ThePagesStartBelowTheTopButtonsTheViewHasWhenItLaysOut) {
    const auto model = *device::ModelCatalogue::shared().byDisplayName("iPhone 16 Pro");  // a 62-point sensor housing
    device::ModelCatalogue::shared().setCurrent(model);
    ASSERT_TRUE(ui::Screen::main().setDisplayOf(model));
    show();
    // The bottom is taken at the launch safe area. Only the top of the pages may move as the safe
    // area changes.
    const double pagesBottom = screen->measurementContainerView->frameInWindow().maxY();
    struct Case {
        double safeTop;
        double pagesTop;  // the top buttons' bottom + 8, or 14 % of the height where that is lower
    };
    // Tops of 100 and 130 give pages 60 below the safe top, 160 and 190. Tops of 20 and 62 both
    // give 122, where the case comment's floor or the buttons' bottom + 8 sets the top.
    for (const Case c : {Case{100, 160}, Case{130, 190}, Case{20, 122}, Case{62, 122}}) {
        window->setSafeAreaInsets({c.safeTop, 0, 34, 0});
        env.drain();
        const ui::Rect pages = screen->measurementContainerView->frameInWindow();
        EXPECT_EQ(pages.minY(), c.pagesTop) << c.safeTop;
        EXPECT_EQ(pages.maxY(), pagesBottom) << c.safeTop;
        // The measurement square must stay centred in the pages' frame while their top moves.
        EXPECT_EQ(screen->measurementSquare->frameInWindow().midY(), pages.midY()) << c.safeTop;
    }
}

TEST_F(MainScreenTest, TheScreenFitsTheCatalogueSizes) {
    // No diffuser detected: the diffuser button shows below the page indicator. A 4-inch phone
    // has no room for it between the page and the hold button, which stays in front of it there.
    Core::shared().isDiffused = false;
    foundation::UserDefaults::standard().setBool(keys::advancedReadings, true);
    struct Case {
        ui::Size size;
        bool diffuserButtonClear;
    };
    // The sizes are a set of phone and tablet screens. Only the 320 × 568 one expects the hold
    // button to overlap the diffuser button.
    for (const Case& c : {Case{{390, 844}, true}, Case{{375, 667}, true}, Case{{414, 736}, true},
                          Case{{375, 812}, true}, Case{{320, 568}, false}, Case{{430, 932}, true},
                          Case{{1024, 1366}, true}}) {
        const ui::Size size = c.size;
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        // The bounds are set before show(), so the window is built at that size.
        ui::Screen::main().setBounds({0, 0, size.width, size.height});
        show();
        // Checks that a view lies fully within the screen, in window coordinates, edges included.
        auto inside = [&](const ui::View& view) {
            const auto frame = view.frameInWindow();
            return frame.minX() >= 0 && frame.minY() >= 0 && frame.maxX() <= size.width && frame.maxY() <= size.height;
        };
        for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
                 screen->holdButton.get(), screen->lightSourceMenuButton.get(), screen->infoButton.get(),
                 outlet("settingsButton"), screen->paginationControl.get(), page()->measurementValueLabel.get(),
                 page()->pageDescriptionLabel.get(), page()->measurementUnitDescriptionLabel.get()}) {
            EXPECT_TRUE(inside(*view)) << view->outletName();
        }
        // The page indicator must end above the hold button, and the info button above the page's
        // description.
        EXPECT_LE(screen->paginationControl->frameInWindow().maxY(), screen->holdButton->frameInWindow().minY());
        EXPECT_LE(screen->infoButton->frameInWindow().maxY(), page()->pageDescriptionLabel->frameInWindow().minY());
        // The page's lowest parts stay above the page indicator.
        ASSERT_FALSE(page()->advancedReadingsView->isHidden());
        // Advanced readings are on, so their view must be shown and end above the page indicator,
        // like the DLI selection view.
        EXPECT_LE(page()->advancedReadingsView->frameInWindow().maxY(), screen->paginationControl->frameInWindow().minY());
        EXPECT_LE(page()->dliSelectionView->frameInWindow().maxY(), screen->paginationControl->frameInWindow().minY());

        const auto& diffuser = *screen->diffuserButton;
        ASSERT_FALSE(diffuser.isHidden());
        EXPECT_TRUE(inside(diffuser));
        // The diffuser button sits below the page indicator on every size. Only where it is clear
        // must it also end above the hold button and receive a hit at its centre.
        EXPECT_LE(screen->paginationControl->frameInWindow().maxY(), diffuser.frameInWindow().minY());
        if (c.diffuserButtonClear) {
            EXPECT_LE(diffuser.frameInWindow().maxY(), screen->holdButton->frameInWindow().minY());
            EXPECT_EQ(window->hitTest(centreOf(diffuser)).get(), &diffuser) << "a finger on it reaches it";
        }
        window->setRootViewController(nullptr);
        env.drain();
    }
}

// Pages -----------------------------------------------------------------------------------------

TEST_F(MainScreenTest, SwipesTurnThePagesInOrderAndTheScreenKeepsThePage) {
    show();
    struct Step {
        Direction direction;
        bool turns;
        const char* description;
        const char* value;
        int index;
    };
    // Each step gives the swipe, whether it turns, and what the page then shows. A reverse swipe
    // on the first page and a forward swipe on the last turn nothing.
    const Step steps[] = {
        {Direction::reverse, false, "Light for photosynthesis", "806", 0},
        {Direction::forward, true, "Light over the day", "52.2", 1},
        {Direction::forward, true, "Brightness to the eye", "43000", 2},
        {Direction::forward, true, "Colour of the light", "3500", 3},
        {Direction::forward, false, "Colour of the light", "3500", 3},
        {Direction::reverse, true, "Brightness to the eye", "43000", 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.description);
        EXPECT_EQ(screen->measurementPageViewController->swipe(step.direction), step.turns);
        env.drain();
        const auto shown = text();
        EXPECT_TRUE(mainTextContains(shown, std::string("label pageDescriptionLabel: ") + step.description + "\n")) << shown;
        EXPECT_TRUE(mainTextContains(shown, std::string("label measurementValueLabel: ") + step.value + "\n")) << shown;
        EXPECT_TRUE(mainTextContains(shown, "page paginationControl: " + std::to_string(step.index + 1) + " of 4")) << shown;
        // Every turn stores its page index in the defaults and sets the screen's
        // currentMeasurementType to match.
        EXPECT_EQ(foundation::UserDefaults::standard().integer(SettingsKey::currentPropertyIndex), step.index);
        EXPECT_EQ(screen->currentMeasurementType, measurementTypeFromRaw(step.index));
    }

    // A swipe let go of turns nothing.
    ASSERT_TRUE(screen->measurementPageViewController->beginSwipe(Direction::forward));
    screen->measurementPageViewController->endSwipe(false);
    env.drain();
    EXPECT_EQ(foundation::UserDefaults::standard().integer(SettingsKey::currentPropertyIndex), 2);
    EXPECT_TRUE(mainTextContains(text(), "page paginationControl: 3 of 4"));
}

TEST_F(MainScreenTest, TheStoredPageIsTheFirstOneAndAnUnknownOneReadsAsPpfd) {
    struct Case {
        std::optional<std::int64_t> stored;
        const char* description;
        int page;
    };
    // An absent index and the out-of-range values 4, -1 and 99 all read as the first (PPFD) page.
    // Only 2 and 3 keep their page.
    const Case cases[] = {{std::nullopt, "Light for photosynthesis", 0},
                          {2, "Brightness to the eye", 2},
                          {3, "Colour of the light", 3},
                          {4, "Light for photosynthesis", 0},
                          {-1, "Light for photosynthesis", 0},
                          {99, "Light for photosynthesis", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        auto& defaults = foundation::UserDefaults::standard();
        if (c.stored) {
            defaults.setInteger(SettingsKey::currentPropertyIndex, *c.stored);
        } else {
            defaults.removeObject(SettingsKey::currentPropertyIndex);
        }
        // The stored value is read through storedMeasurementType before show(), so the reading and
        // the shown page are checked apart.
        EXPECT_EQ(rawValue(storedMeasurementType()), c.page);
        show();
        const auto shown = text();
        EXPECT_TRUE(mainTextContains(shown, std::string("label pageDescriptionLabel: ") + c.description)) << shown;
        EXPECT_TRUE(mainTextContains(shown, "page paginationControl: " + std::to_string(c.page + 1) + " of 4")) << shown;
        EXPECT_EQ(page()->measurementType, measurementTypeFromRaw(c.page));
        window->setRootViewController(nullptr);
        env.drain();
    }
    // A string under the integer key reads as PPFD, like an unknown index.
    foundation::UserDefaults::standard().setString(SettingsKey::currentPropertyIndex, "two");
    EXPECT_EQ(storedMeasurementType(), MeasurementType::PPFD) << "a stored value of the wrong type";
}

// Hold ------------------------------------------------------------------------------------------

TEST_F(MainScreenTest, MomentaryHoldFreezesWhileTheFingerRestsAndEveryReleaseEndsIt) {
    show();
    // The three ways a touch can end: lifted on the button, slid off then lifted, and cancelled by
    // the system. Each must end the hold.
    enum class Release { lift, slideOff, cancel };
    for (auto release : {Release::lift, Release::slideOff, Release::cancel}) {
        SCOPED_TRACE(static_cast<int>(release));
        ui::HapticRecorder::shared().clear();
        // The idle timer is reset first, so the check after the release shows that resuming
        // switched it back on.
        ui::Application::shared().setIdleTimerDisabled(false);
        press();
        EXPECT_TRUE(Core::shared().onHold);
        EXPECT_TRUE(mainTextContains(text(), "label holdLabel: HOLD\n")) << text();
        // A 3-point border on the value label marks the hold. Its removal is checked after the
        // release.
        EXPECT_EQ(page()->measurementValueLabel->layer().borderWidth(), 3.0) << "the hold frame";
        // One selection haptic comes at the press and a second at the release, since the recorder
        // is cleared at the start of each round.
        EXPECT_EQ(selectionHaptics(), 1u);
        switch (release) {
        case Release::lift: window->touchUp(); break;
        case Release::slideOff:
            // (10, 10) is a window point away from the hold button, so the touch ends off it.
            window->moveTouch({10, 10});
            window->touchUp();
            break;
        case Release::cancel: window->cancelTouch(); break;
        }
        env.drain();
        EXPECT_FALSE(Core::shared().onHold);
        EXPECT_FALSE(mainTextContains(text(), "holdLabel")) << text();
        EXPECT_EQ(page()->measurementValueLabel->layer().borderWidth(), 0.0);
        EXPECT_EQ(selectionHaptics(), 2u);
        EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled()) << "measuring keeps the screen awake";
        EXPECT_FALSE(AppState::isHoldLatched());
    }
}

TEST_F(MainScreenTest, LatchingHoldTogglesWithEachPressAndLocksTheCarousel) {
    foundation::UserDefaults::standard().setBool(keys::latchingHoldMode, true);
    show();
    press();
    lift();
    EXPECT_TRUE(Core::shared().onHold) << "lifting the finger changes nothing";
    EXPECT_TRUE(AppState::isHoldLatched());
    auto shown = text();
    EXPECT_TRUE(mainTextContains(shown, "label holdLabel: HOLD\n")) << shown;
    EXPECT_TRUE(mainTextContains(shown, "button holdButton: Tap to release\n")) << shown;
    EXPECT_TRUE(mainTextContains(shown, "button lightSourceMenuButton: (image cfl-red) (disabled)\n")) << shown;
    // While latched, the hold button is raised to z 1000 and takes the orange overlay colour. Both
    // return to normal on the second press.
    EXPECT_EQ(screen->holdButton->layer().zPosition(), 1000);
    EXPECT_EQ(screen->holdButton->backgroundColor(), ui::Color::named("color-orange-overlay"));

    press();
    lift();
    EXPECT_FALSE(Core::shared().onHold);
    EXPECT_FALSE(AppState::isHoldLatched());
    shown = text();
    EXPECT_FALSE(mainTextContains(shown, "holdLabel")) << shown;
    EXPECT_TRUE(mainTextContains(shown, "button holdButton: (image hold-button)\n")) << shown;
    EXPECT_TRUE(mainTextContains(shown, "button lightSourceMenuButton: (image cfl-red)\n")) << shown;
    EXPECT_EQ(screen->holdButton->layer().zPosition(), 0);
    // Two presses give two haptics, and the third comes from the carousel during the showing,
    // since this test never clears the recorder.
    EXPECT_EQ(selectionHaptics(), 2u + 1u) << "one per press, and one for the carousel at the showing";
}

TEST_F(MainScreenTest, WalkthroughStepsKeepTheHoldMomentaryEvenWithLatchingOn) {
    foundation::UserDefaults::standard().setBool(keys::latchingHoldMode, true);
    show();
    for (auto step : {OnboardingStep::SELECT_LIGHT_SOURCE, OnboardingStep::PRO_TIP}) {
        // The onboarding step is set directly. In either of these steps a press holds only while
        // the finger rests, despite the latching setting.
        screen->currentOnboardingStep = step;
        press();
        EXPECT_TRUE(Core::shared().onHold);
        EXPECT_FALSE(AppState::isHoldLatched());
        EXPECT_FALSE(mainTextContains(text(), "Tap to release")) << text();
        lift();
        EXPECT_FALSE(Core::shared().onHold);
    }
    EXPECT_FALSE(screen->lightSourceMenuButton->isEnabled()) << "the carousel stays closed during the last step";
}

TEST_F(MainScreenTest, ALatchLeftFromASwitchedOffSettingEndsAtTheNextMomentaryRelease) {
    // Registers a PausingScreen as the settings scene, so tapping the settings button presents a
    // screen that pauses and resumes. The lambda supplies an empty view.
    ui::Storyboard::registerScene<PausingScreen>("Settings", "SettingsViewController",
                                                 [](PausingScreen&) { return std::make_shared<ui::View>(); });
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setBool(keys::latchingHoldMode, true);
    show();
    // Opens the settings, lets the test change things while they are up, then dismisses them.
    auto openAndCloseSettings = [&](const std::function<void()>& meanwhile) {
        window->tap(*outlet("settingsButton"));
        env.drain();
        auto settings = ui::PresentationRecorder::shared().last<PausingScreen>();
        ASSERT_TRUE(settings);
        // The delegate is set after presentation because the registered scene leaves it empty. It
        // must be set before the dismissal that may resume measuring.
        settings->mainViewDelegate = std::dynamic_pointer_cast<ReturnedToMainDelegate>(screen);
        EXPECT_TRUE(Core::shared().onHold) << "paused while the settings are up";
        // The pause lets the idle timer run again while the settings are up.
        EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
        meanwhile();
        settings->dismiss(true);
        env.drain();
    };

    press();
    lift();
    ASSERT_TRUE(AppState::isHoldLatched());
    // The latching setting is switched off while the settings are up. The latched hold must still
    // be in place after they close.
    openAndCloseSettings([&] { defaults.setBool(keys::latchingHoldMode, false); });
    EXPECT_TRUE(Core::shared().onHold) << "a latched hold survives the settings";
    EXPECT_TRUE(mainTextContains(text(), "label holdLabel: HOLD\n"));

    // A momentary press and release now measures again and leaves no latch behind ...
    press();
    lift();
    EXPECT_FALSE(Core::shared().onHold);
    EXPECT_FALSE(AppState::isHoldLatched());
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    EXPECT_FALSE(mainTextContains(text(), "holdLabel")) << text();
    EXPECT_TRUE(mainTextContains(text(), "button lightSourceMenuButton: (image cfl-red)\n")) << text();

    // ... so the next pausing screen resumes measuring when it goes.
    openAndCloseSettings([] {});
    EXPECT_FALSE(Core::shared().onHold);
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    EXPECT_FALSE(mainTextContains(text(), "holdLabel")) << text();
}

TEST_F(MainScreenTest, PausingScreensResumeOnlyWhenTheMainScreenOpenedThemAndTheyAreDismissed) {
    struct Case {
        const char* name;
        // Inputs: whether the screen leaves by dismissal, whether it has a delegate, and whether a
        // latch is held. Outputs: whether measuring resumes and whether the delegate's
        // updateHoldState is called.
        bool beingDismissed, delegate, latched;
        bool resumed, told;
    };
    // Counts updateHoldState calls, to show the delegate is told even when a latch stops the
    // resume.
    struct Recorder : ReturnedToMainDelegate {
        void updateHoldState() override { ++calls; }
        int calls = 0;
    };
    const Case cases[] = {
        {"dismissed, opened by the main screen", true, true, false, true, true},
        {"dismissed while latched", true, true, true, false, true},
        {"opened elsewhere", true, false, false, false, false},
        {"covered by another screen", false, true, false, false, false},
    };
    // The pausing screen is registered under its own storyboard and presented from a bare root
    // controller, so no main screen is involved.
    ui::Storyboard::registerScene<PausingScreen>("Test", "Pausing", [](PausingScreen&) { return std::make_shared<ui::View>(); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = std::make_shared<ui::ViewController>();
        // A fresh window for each case, replacing the fixture's, so the cases do not share
        // presentations.
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        env.drain();
        auto recorder = std::make_shared<Recorder>();
        auto pausing = ui::Storyboard::named("Test")->instantiate<PausingScreen>("Pausing");
        if (c.delegate) pausing->mainViewDelegate = recorder;
        AppState::setHoldLatched(c.latched);
        Core::shared().onHold = false;
        int posts = 0;
        // Counts every post the observer receives on the engine's centre. The test expects none on
        // pausing and three when measuring resumes.
        auto counting = Core::shared().notifications.addObserver("", [&](const foundation::Notification&) { ++posts; });
        root->present(pausing, false);
        env.drain();
        EXPECT_TRUE(Core::shared().onHold);
        EXPECT_EQ(posts, 0) << "a pause tells nobody";
        if (c.beingDismissed) {
            pausing->dismiss(false);
        } else {
            // A full-screen cover makes the pausing screen disappear without being dismissed, the
            // case that must not resume.
            auto cover = std::make_shared<ui::ViewController>();
            cover->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
            pausing->present(cover, false);
        }
        env.drain();
        EXPECT_EQ(!Core::shared().onHold, c.resumed);
        EXPECT_EQ(posts, c.resumed ? 3 : 0);
        EXPECT_EQ(ui::Application::shared().isIdleTimerDisabled(), c.resumed);
        EXPECT_EQ(recorder->calls, c.told ? 1 : 0);
        window->setRootViewController(nullptr);
        env.drain();
    }
    // The latch is static app state, so it is cleared to keep it from reaching later tests.
    AppState::setHoldLatched(false);
}

// Presentation ----------------------------------------------------------------------------------

TEST_F(MainScreenTest, ModalScreensAreSheetsOnTallScreensAndCoverShortOnes) {
    ui::Storyboard::registerScene<PausingScreen>("Settings", "SettingsViewController",
                                                 [](PausingScreen&) { return std::make_shared<ui::View>(); });
    // 600 and 599 sit on either side of the height where the settings change from a page sheet to
    // full screen.
    for (double height : {600.0, 599.0}) {
        SCOPED_TRACE(height);
        ui::Screen::main().setBounds({0, 0, 390, height});
        show();
        ui::HapticRecorder::shared().clear();
        window->tap(*outlet("settingsButton"));
        env.drain();
        const auto& record = ui::PresentationRecorder::shared().records().back();
        EXPECT_EQ(record.presented, "PausingScreen");
        const bool sheet = height >= 600;
        EXPECT_EQ(record.style, sheet ? ui::ModalPresentationStyle::pageSheet : ui::ModalPresentationStyle::fullScreen);
        // Under a sheet the main screen stays appeared. A full-screen presentation makes it
        // disappear.
        EXPECT_EQ(screen->appearanceState(), sheet ? ui::AppearanceState::appeared : ui::AppearanceState::disappeared);
        EXPECT_EQ(ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium), 1u);

        // Under a sheet the screen still follows the engine; a full-screen one took its observers.
        auto before = screen->imageView->image();
        Core::shared().image = ui::Image::named("sun");
        update();
        // The image changes only under the sheet, because a full-screen presentation took the
        // screen's observers when it disappeared.
        EXPECT_EQ(screen->imageView->image() != before, sheet);
        ui::PresentationRecorder::shared().last<PausingScreen>()->dismiss(false);
        env.drain();
        window->setRootViewController(nullptr);
        env.drain();
    }
}

// Observers -------------------------------------------------------------------------------------

TEST_F(MainScreenTest, ObserversLeaveTheEngineCentreTheyJoinedEvenAfterTheEngineWasReplaced) {
    // At a height of 599 the settings are presented full screen, so opening them makes the main
    // screen disappear.
    ui::Screen::main().setBounds({0, 0, 390, 599});
    ui::Storyboard::registerScene<PausingScreen>("Settings", "SettingsViewController",
                                                 [](PausingScreen&) { return std::make_shared<ui::View>(); });
    // An engine built on mocked defaults, with its ticker stopped so only the test's posts reach
    // observers. It replaces the shared engine before the screen is shown.
    auto first = std::make_shared<Core>(std::make_shared<CoreUserDefaultsMock>(), "first");
    first->coreTicker->invalidate();
    Core::replaceShared(first);
    setReadings(806.04, 52.2, 43276, 4020.4, 3500);
    show();
    const auto joined = first->notifications.observerCount();
    EXPECT_GE(joined, 2u) << "the main screen and its page";

    // The shared engine is replaced while the screen is shown. The disappearance that follows must
    // still remove the observers from the first engine, where they joined, not from the second.
    auto second = std::make_shared<Core>(std::make_shared<CoreUserDefaultsMock>(), "second");
    second->coreTicker->invalidate();
    Core::replaceShared(second);
    window->tap(*outlet("settingsButton"));  // full screen: the main screen disappears
    env.drain();
    EXPECT_EQ(first->notifications.observerCount(), 0u);
    EXPECT_EQ(second->notifications.observerCount(), 0u);

    ui::PresentationRecorder::shared().last<PausingScreen>()->dismiss(false);
    env.drain();
    // When the screen comes back it joins the engine in place now, and the first engine keeps no
    // observers.
    EXPECT_GE(second->notifications.observerCount(), 2u) << "back on screen: on the engine in place now";
    EXPECT_EQ(first->notifications.observerCount(), 0u);
}

TEST_F(MainScreenTest, NotificationsFromOtherThreadsAreHandledOnTheMainQueue) {
    show();
    // The service's state is set first. The notification posted from the other thread then carries
    // no state of its own.
    TouchControlService::shared().setTouchesDisabled(true);
    std::thread poster([] {
        foundation::NotificationCenter::defaultCenter().post(NotificationName::touchesDisabled);
        foundation::NotificationCenter::defaultCenter().post(NotificationName::showMeasurementInformation, {},
                                                             {{"title", std::string("T")}, {"text", 5}});
    });
    // Both posts come from a plain thread. Until the main queue drains, the screen must show no
    // change.
    poster.join();
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled()) << "nothing changes off the main queue";
    EXPECT_FALSE(mainTextContains(text(), "underWaterTopLabel"));
    env.drain();
    const auto shown = text();
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    EXPECT_TRUE(mainTextContains(shown, "label underWaterTopLabel: Touches are switched off\n")) << shown;
    EXPECT_TRUE(mainTextContains(shown, "label measurementInfoTitleLabel: T\n")) << shown;
    // The text entry holds an integer, not a string, so the description label stays without text
    // while the title shows.
    EXPECT_FALSE(screen->measurementInfoDescriptionLabel->text().has_value()) << "a text that is not a text";
    TouchControlService::shared().setTouchesDisabled(false);
}

TEST_F(MainScreenTest, TheInformationButtonShowsTheOverlayAndATapOutsideClosesIt) {
    show();
    // Two rounds check that closing removes the darkening view's recognizer and reopening adds
    // exactly one again, not a second.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        window->tap(*page()->measurementInfoButton);
        env.drain();
        auto shown = text();
        EXPECT_TRUE(mainTextContains(shown, "label measurementInfoTitleLabel: Light for photosynthesis\n")) << shown;
        EXPECT_TRUE(mainTextContains(shown, "label measurementInfoDescriptionLabel: PPFD is the number")) << shown;
        EXPECT_EQ(screen->screenDarkenViewMeasurementInfo->gestureRecognizers().size(), 1u);
        // (20, 20) lies outside the information overlay. The 0.2 s advance lets the overlay close.
        window->tap(ui::Point{20, 20});
        env.advanceBy(0.2);
        EXPECT_FALSE(mainTextContains(text(), "measurementInfoTitleLabel")) << text();
        EXPECT_TRUE(screen->screenDarkenViewMeasurementInfo->gestureRecognizers().empty());
    }
}

// Page contents ---------------------------------------------------------------------------------

TEST_F(MainScreenTest, SpeechModeSpeaksTheShownValueEveryFourSeconds) {
    show();
    auto& synthesizer = TextToSpeechService::synthesizer();
    const auto spokenBefore = synthesizer.spokenUtterances().size();
    // Three hundred updates with speech mode off speak nothing.
    for (int i = 0; i < 300; ++i) update();
    EXPECT_EQ(synthesizer.spokenUtterances().size(), spokenBefore) << "speech mode is off";

    // Counting starts with the first update in speech mode.
    foundation::UserDefaults::standard().setBool(keys::speechMode, true);
    // Updates 1 to 98 speak nothing. Update 99 shows 900 and update 100 speaks it, so speaking
    // uses the value shown at the update before.
    for (int i = 1; i <= 98; ++i) update();
    setReadings(900.2, 52.2, 43276, 4020.4, 3500);
    update();  // the 99th shows 900
    EXPECT_EQ(synthesizer.spokenUtterances().size(), spokenBefore);
    setReadings(950.2, 52.2, 43276, 4020.4, 3500);
    update();  // the 100th speaks what was shown before it
    auto spoken = synthesizer.spokenUtterances();
    ASSERT_EQ(spoken.size(), spokenBefore + 1);
    EXPECT_EQ(spoken.back().speechString, "900");
    // Updates 101 to 198 speak nothing and update 199 speaks 950. That is 99 updates apart, about
    // four seconds at 25 updates a second.
    for (int i = 101; i < 199; ++i) update();
    EXPECT_EQ(synthesizer.spokenUtterances().size(), spokenBefore + 1);
    update();
    ASSERT_EQ(synthesizer.spokenUtterances().size(), spokenBefore + 2) << "then every 99th";
    EXPECT_EQ(synthesizer.spokenUtterances().back().speechString, "950");
}

TEST_F(MainScreenTest, FiveTapsSwitchTheIlluminanceRoundingOffForThatPageOnly) {
    foundation::UserDefaults::standard().setInteger(SettingsKey::currentPropertyIndex, 2);
    // 31234.4 lux shows rounded as 31000 until rounding is switched off.
    setReadings(806.04, 52.2, 31234.4, 2901.7, 3500);
    show();
    EXPECT_TRUE(mainTextContains(text(), "label measurementValueLabel: 31000\n")) << text();
    ui::HapticRecorder::shared().clear();
    // Five taps switch rounding off. The value then shows in full (31234) in cyan, with one
    // success haptic.
    window->tap(*page()->measurementValueLabel, 5);
    update();
    EXPECT_TRUE(mainTextContains(text(), "label measurementValueLabel: 31234\n")) << text();
    EXPECT_EQ(page()->measurementValueLabel->textColor(), ui::Color::cyanColor());
    EXPECT_EQ(ui::HapticRecorder::shared().notifications(ui::NotificationFeedbackType::success), 1u);

    // Leaving the page and coming back builds a new illuminance page, so rounding is on again.
    swipe(Direction::reverse);  // to the DLI page, then back to a fresh illuminance page
    swipe(Direction::forward);
    EXPECT_TRUE(mainTextContains(text(), "label measurementValueLabel: 31000\n")) << text();
    swipe(Direction::reverse);
    swipe(Direction::reverse);
    ui::HapticRecorder::shared().clear();
    // On the PPFD page five taps change nothing and give no haptic.
    window->tap(*page()->measurementValueLabel, 5);
    update();
    EXPECT_FALSE(page()->roundingDisabled) << "the PPFD page has no rounding to switch off";
    EXPECT_EQ(ui::HapticRecorder::shared().events().size(), 0u);
}

TEST_F(MainScreenTest, UnitsAndAdvancedReadingsFollowThePageAndTheSettings) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setBool(keys::advancedReadings, true);
    auto& core = Core::shared();
    // The lux history averages 2000 and peaks at 3000. The colour-temperature history averages
    // 3500, like the current reading.
    core.advancedReadingLuxArray = {1000, 3000, 2000};
    core.advancedReadingCctArray = {3000, 4000};
    // The PPFD values come from the engine's own lux conversion, so the test holds no conversion
    // factor.
    const double meanPpfd = core.ppfdForLux(2000);
    const double peakPpfd = core.ppfdForLux(3000);
    struct Case {
        int page;
        std::int64_t unit;
        const char* description;
        std::optional<std::string> average, peak;
    };
    const Case cases[] = {
        {0, 1, "µmol/m²/s", std::to_string(static_cast<int>(std::round(meanPpfd))),
         std::to_string(static_cast<int>(std::round(peakPpfd)))},
        {1, 1, "mol/m²/day", std::nullopt, std::nullopt},
        {2, 1, "Lux", "2000", "3000"},
        {2, 0, "Foot-candles", "190", "280"},  // 185.8 and 278.7 fc
        {3, 1, "Kelvin", "3500", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        defaults.setInteger(SettingsKey::currentPropertyIndex, c.page);
        defaults.setInteger("illuminanceUnit", c.unit);
        show();
        const auto shown = text();
        EXPECT_TRUE(mainTextContains(shown, std::string("label measurementUnitDescriptionLabel: ") + c.description + "\n")) << shown;
        // An empty optional means the label must be absent. value_or("") only builds the search
        // string.
        EXPECT_EQ(mainTextContains(shown, "label averageValueLabel: " + c.average.value_or("") + "\n"), c.average.has_value()) << shown;
        EXPECT_EQ(mainTextContains(shown, "label peakValueLabel: " + c.peak.value_or("") + "\n"), c.peak.has_value()) << shown;
        EXPECT_EQ(mainTextContains(shown, "label advancedReadingsPeakLabel: Peak"), c.peak.has_value()) << shown;
        window->setRootViewController(nullptr);
        env.drain();
    }

    // The unit follows the setting while the page is shown.
    defaults.setInteger(SettingsKey::currentPropertyIndex, 2);
    defaults.setInteger("illuminanceUnit", 1);
    show();
    // The unit setting changes while the page is shown. After the drain and an update, the value
    // label shows 4020.4 fc as 4000.
    defaults.setInteger("illuminanceUnit", 0);
    env.drain();
    update();
    EXPECT_TRUE(mainTextContains(text(), "label measurementUnitDescriptionLabel: Foot-candles\n")) << text();
    EXPECT_TRUE(mainTextContains(text(), "label measurementValueLabel: 4000\n")) << text();  // 4020.4 fc
}

TEST_F(MainScreenTest, NoValueShowsNoNumberAndAnEmptyHistoryNoAdvancedReadings) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setBool(keys::advancedReadings, true);
    setReadings(kNaN, kNaN, kNaN, kNaN, kNaN);
    Core::shared().advancedReadingLuxArray.clear();
    Core::shared().advancedReadingCctArray.clear();
    // The PPFD, illuminance and colour-temperature pages, each checked in foot-candles with no
    // readings and an empty history.
    for (int pageIndex : {0, 2, 3}) {
        SCOPED_TRACE(pageIndex);
        defaults.setInteger(SettingsKey::currentPropertyIndex, pageIndex);
        defaults.setInteger("illuminanceUnit", 0);
        show();
        const auto shown = text();
        for (const char* absent : {"measurementValueLabel", "averageValueLabel", "peakValueLabel", ": nan", ": NaN"}) {
            EXPECT_FALSE(mainTextContains(shown, absent)) << absent << " in\n" << shown;
        }
        window->setRootViewController(nullptr);
        env.drain();
    }
    // Foot-candles of a history beyond the engine's range show as capped.
    Core::shared().advancedReadingLuxArray = {200000, 200000};
    defaults.setInteger(SettingsKey::currentPropertyIndex, 2);
    show();
    EXPECT_TRUE(mainTextContains(text(), "label peakValueLabel: >18500\n")) << text();
}

TEST_F(MainScreenTest, TheLightHoursControlStaysWithinADay) {
    foundation::UserDefaults::standard().setInteger(SettingsKey::currentPropertyIndex, 1);
    Core::shared().setDliHours(24);
    show();
    EXPECT_TRUE(mainTextContains(text(), "label dliHrsLabel: 24 h\n")) << text();
    EXPECT_TRUE(mainTextContains(text(), "segments dliSwitch: 12 h | 18 h | [24 h]\n")) << text();
    // At 24 hours the plus button leaves the hours at 24. Two taps of minus then take them to
    // 23.5.
    window->tap(*page()->plusButton);
    EXPECT_EQ(Core::shared().dliHours(), 24);
    window->tap(*page()->minusButton);
    window->tap(*page()->minusButton);
    EXPECT_EQ(Core::shared().dliHours(), 23.5);
    EXPECT_TRUE(mainTextContains(text(), "label dliHrsLabel: 23½ h\n")) << text();
    // 23.5 matches no segment, so none is marked as selected. Choosing segment 0 sets 12 hours.
    EXPECT_TRUE(mainTextContains(text(), "segments dliSwitch: 12 h | 18 h | 24 h\n")) << text();
    page()->dliSwitch->selectSegment(0);
    EXPECT_EQ(Core::shared().dliHours(), 12);
    EXPECT_TRUE(mainTextContains(text(), "segments dliSwitch: [12 h] | 18 h | 24 h\n")) << text();
}

TEST_F(MainScreenTest, WithoutCameraAccessThePagesOfferTheSystemSettings) {
    // With camera access denied, the page shows an "Enable camera" button over a blurred image of
    // the value.
    av::CaptureDevice::setAuthorizationStatus(av::MediaType::video, av::AuthorizationStatus::denied);
    show();
    auto shown = text();
    EXPECT_TRUE(mainTextContains(shown, "button centerButton: Enable camera\n")) << shown;
    EXPECT_TRUE(page()->blurryTextView->image()) << "the blurred value";
    EXPECT_FALSE(page()->blurryTextView->isHidden());

    window->tap(*page()->centerButton);
    env.drain();
    auto alert = ui::PresentationRecorder::shared().last<ui::AlertController>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Camera access needed");
    EXPECT_EQ(alert->preferredAction()->title(), "Open settings");
    // The alert's preferred action opens the system settings URL.
    EXPECT_TRUE(alert->tapAction("Open settings"));
    env.drain();
    ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), ui::Application::openSettingsURLString);
}

TEST_F(MainScreenTest, TheIlluminanceInformationNamesTheUnitCapitalised) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setInteger(SettingsKey::currentPropertyIndex, 2);
    // Unit 0 is foot-candles. The information text must open with the unit's name, capitalised.
    defaults.setInteger("illuminanceUnit", 0);
    show();
    EXPECT_EQ(page()->measurementInformationText().rfind("Foot-candles measure how bright", 0), 0u)
        << page()->measurementInformationText();
}

TEST_F(MainScreenTest, AnOutdatedUserCalibrationIsRetiredWithANoticeWhenTheScreenAppears) {
    Core::shared().setUserCalibrationFactor(1.2);
    // A factor of 1.2 is enabled with no calibration version stored. On appearing, the screen is
    // expected to reset the factor to 1.0, disable it and store version 9.
    Core::shared().setUserCalibrationEnabled(true);  // no version stored: older than the versioning
    show();
    auto alert = ui::PresentationRecorder::shared().last<ui::AlertController>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), foundation::localized("ios.alert.improved_measurement.title"));
    EXPECT_EQ(Core::shared().userCalibrationFactor(), 1.0);
    EXPECT_FALSE(Core::shared().isUserCalibrationEnabled());
    EXPECT_EQ(foundation::UserDefaults::standard().integer(keys::deviceCalibrationVersion), 9);
    EXPECT_TRUE(mainTextContains(text(), foundation::localized("ios.alert.improved_measurement.message"))) << text();

    // The next appearance finds the factory calibration and says nothing more.
    alert->tapAction(foundation::localized("ios.generic.ok.button"));
    // The one-second advance lets the alert go before viewDidAppear is called directly to show a
    // second appearance.
    env.advanceBy(1);
    const auto presentations = ui::PresentationRecorder::shared().records().size();
    screen->viewDidAppear(false);
    EXPECT_EQ(ui::PresentationRecorder::shared().records().size(), presentations);
}

TEST_F(MainScreenTest, APageThatLeftHearsNothingMoreEvenFromWorkQueuedBeforeIt) {
    ui::Screen::main().setBounds({0, 0, 390, 599});
    ui::Storyboard::registerScene<PausingScreen>("Settings", "SettingsViewController",
                                                 [](PausingScreen&) { return std::make_shared<ui::View>(); });
    show();
    // The camera's answer arrives, and a full-screen screen covers the page before the main
    // queue runs the page's reaction.
    foundation::NotificationCenter::defaultCenter().post(NotificationName::cameraAccessStateKnown);
    window->tap(*outlet("settingsButton"));
    env.drain();
    EXPECT_EQ(page()->appearanceState(), ui::AppearanceState::disappeared);
    EXPECT_EQ(Core::shared().notifications.observerCount(), 0u) << "neither the main screen nor its page";

    ui::PresentationRecorder::shared().last<PausingScreen>()->dismiss(false);
    env.drain();
    // Exactly two observers come back, one for the main screen and one for its page, so the queued
    // reaction added none.
    EXPECT_EQ(Core::shared().notifications.observerCount(), 2u) << "both again, once each";
}

TEST_F(MainScreenTest, TheMenuButtonOpensTheCarouselAndActivatesTheHighlightedLightSource) {
    show();
    window->tap(*screen->lightSourceMenuButton);
    env.advanceBy(0.3);
    EXPECT_FALSE(screen->isLightSourcesHidden);
    EXPECT_EQ(screen->screenDarkenView->alpha(), 1);
    EXPECT_TRUE(mainTextContains(text(), "button lightSourceMenuButton: (image chevron-down)\n")) << text();

    // The highlighted light source is set directly. Closing the carousel activates it.
    screen->currentLightSource = LightSources::byKey("hps");
    window->tap(*screen->lightSourceMenuButton);
    env.advanceBy(0.2);
    EXPECT_TRUE(screen->isLightSourcesHidden);
    EXPECT_EQ(Core::shared().activeLightSource().key, "hps");
    EXPECT_EQ(screen->screenDarkenView->alpha(), 0);
    EXPECT_TRUE(mainTextContains(text(), "button lightSourceMenuButton: (image hps)\n")) << text();
}

TEST_F(MainScreenTest, TheCarouselClosesOnATraitChangeOnlyWhileTheApplicationIsNotInTheBackground) {
    show();
    window->tap(*screen->lightSourceMenuButton);
    env.advanceBy(0.3);
    // Going to the background and then receiving a trait change must leave the carousel open.
    ui::Application::shared().setApplicationState(ui::ApplicationState::background);
    env.drain();
    window->traitsChanged(std::nullopt);
    EXPECT_FALSE(screen->isLightSourcesHidden) << "a change while in the background keeps it open";

    // Back in the foreground it opens again (and stays open); a change then closes it.
    ui::Application::shared().setApplicationState(ui::ApplicationState::active);
    env.advanceBy(0.3);
    EXPECT_FALSE(screen->isLightSourcesHidden);
    EXPECT_EQ(screen->screenDarkenView->alpha(), 1);
    // Back in the foreground, a trait change closes the carousel and the menu button shows the
    // active light source's image again.
    window->traitsChanged(std::nullopt);
    env.advanceBy(0.2);
    EXPECT_TRUE(screen->isLightSourcesHidden);
    EXPECT_TRUE(mainTextContains(text(), "button lightSourceMenuButton: (image cfl-red)\n")) << text();
}

TEST(CapitalizedFirstCharacterTest, CapitalisesTheFirstLetterOfAnyScript) {
    // This test has no fixture, so it makes its own environment. The empty string comes back
    // unchanged.
    test::TestEnvironment env;
    EXPECT_EQ(capitalizedFirstCharacter("foot-candles"), "Foot-candles");
    EXPECT_EQ(capitalizedFirstCharacter("люкс"), "Люкс");
    EXPECT_EQ(capitalizedFirstCharacter("éclairement"), "Éclairement");
    EXPECT_EQ(capitalizedFirstCharacter(""), "");
}

}  // namespace
}  // namespace vantelo
