// Placing the accessory diffuser, in virtual time: which state the placement screen shows for
// each combination of a built-in and a stored camera position, the confirmation before adjusting,
// where the adjustment starts, what applying stores, reports and uploads (to a loopback
// database), and the looping help video.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/av/Player.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/URLSession.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopbackDatabase.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/diffuser/AdjustCrosshairsViewController.h"
#include "vantelo/diffuser/DiffuserStoryboard.h"
#include "vantelo/diffuser/PlaceAccessoryViewController.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/CoreUserDefaults.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

using foundation::localized;

// Plain substring test. An empty part matches any text, because find of an empty string returns 0.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Makes the named catalogue model current, which decides whether a built-in camera position
// exists. In these tests iPhone 14 falls back to one at (137, 11) and iPhone 15 has none.
void useModel(const std::string& name) {
    auto model = device::ModelCatalogue::shared().byDisplayName(name);
    // An unknown name fails the test here. An ASSERT in a helper returns only from the helper, so
    // the caller keeps running with the previous model.
    ASSERT_TRUE(model) << name;
    device::ModelCatalogue::shared().setCurrent(*model);
}

// Fixture: a 390 by 844 point screen at scale 3, inside a window whose safe area is 47 points at
// the top and 34 at the bottom. A plain root controller presents the screens under test, and a
// counter tracks camera-position announcements.
class AccessoryPlacementTest : public ::testing::Test {
protected:
    // Registration comes first because the helpers and tests instantiate controllers from
    // storyboards. The screen geometry is set before the window, which takes the screen's bounds
    // when it is created.
    AccessoryPlacementTest() {
        installInterfaceExtensions();
        registerInterfaceFiles();
        registerDiffuserStoryboard();
        ui::Screen::main().setBounds({0, 0, 390, 844});
        ui::Screen::main().setScale(3);
        ui::Screen::main().setNativeScale(3);
        root = std::make_shared<ui::ViewController>();
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        // The adjustment's default start is measured from this 47-point top inset: 47 + 90 = 137
        // from the top, centred at 195.
        window->setSafeAreaInsets({47, 0, 34, 0});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Lets the window settle before the observer is added. The tests always read announcements
        // as a difference from a value taken before an action.
        env.drain();
        // Each cameraPositionChanged post adds one. The lambda captures this, so the observation
        // has to end before the fixture does.
        positionsAnnounced = foundation::NotificationCenter::defaultCenter().addObserver(
            NotificationName::cameraPositionChanged, [this](const foundation::Notification&) { ++announcements; });
    }
    ~AccessoryPlacementTest() override {
        // Ends the observation first, so a notification posted while the screens are torn down
        // cannot reach the captured fixture.
        positionsAnnounced.invalidate();
        // Any screen still up is dismissed without animation. The 3 virtual seconds after it are
        // longer than the 2-second pause before the help video restarts, which is checked below.
        if (root->presentedViewController()) root->dismiss(false);
        env.advanceBy(3);
        // The window lets go of the root before the fixture's pointers are released. env is
        // declared first among the members, so it is destroyed after all of them and the final
        // drain can still use it.
        window->setRootViewController(nullptr);
        placement.reset();
        root.reset();
        window.reset();
        env.drain();
    }

    // As the settings screen opens it.
    void openPlacement() {
        // Built the way the settings storyboard builds it. A wrong identifier or type gives a null
        // pointer and stops this helper.
        placement = std::dynamic_pointer_cast<PlaceAccessoryViewController>(
            ui::Storyboard::named("Settings")->instantiateViewController("PlaceAccessoryViewController"));
        ASSERT_TRUE(placement);
        placement->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
        root->present(placement, true);
        // One virtual second lets the animated presentation finish. The tests expect the
        // announcement and the help-seen flag to be in place by then.
        env.advanceBy(1);
    }
    // Null when nothing is presented, or when the presented screen is something else, such as the
    // confirmation alert.
    std::shared_ptr<AdjustCrosshairsViewController> adjustment() const {
        return std::dynamic_pointer_cast<AdjustCrosshairsViewController>(placement->presentedViewController());
    }
    std::shared_ptr<AdjustCrosshairsViewController> openAdjustment() {
        // Calls presentAdjustCrosshairs directly. This skips the question that the secondary
        // button asks on a model with a built-in position.
        placement->presentAdjustCrosshairs();
        env.advanceBy(1);
        return adjustment();
    }
    std::shared_ptr<AccessoryPlacementCrosshairsOverlay> shownCrosshairs() const {
        // The crosshairs the placement screen draws are the last subview of this container. The
        // result is null when the container is empty, as it is while the position is unknown.
        const auto& shown = placement->crosshairsOverlayView->subviews();
        return shown.empty() ? nullptr : std::dynamic_pointer_cast<AccessoryPlacementCrosshairsOverlay>(shown.back());
    }
    // Drags the crosshairs with a finger as a person would.
    void drag(AdjustCrosshairsViewController& screen, ui::Point by) {
        // The finger lands 20 points below the crosshairs centre and moves by `by`. The crosshairs
        // follow at a fifth of the finger's travel, so {50, -25} from (195, 137) ends at (205,
        // 132).
        const ui::Point from = screen.crosshairsOverlay->crosshairsCenter;
        // If no view takes the touch, the helper stops here.
        ASSERT_TRUE(window->touchDown({from.x, from.y + 20}));
        window->moveTouch({from.x + by.x, from.y + 20 + by.y});
        window->touchUp();
    }
    int tracked(const std::string& event) const {
        int count = 0;
        // Counts log lines carrying "-> EVENT: " plus the name. Because this is a substring match,
        // a name that begins a longer event name also counts that event's lines.
        for (const auto& line : env.logLines()) count += contains(line, "-> EVENT: " + event) ? 1 : 0;
        return count;
    }
    std::optional<std::string> storedText() const {
        // The raw stored string: x and y with one decimal each, joined by a bar, e.g.
        // "205.0|132.0". Empty when nothing is stored.
        return foundation::UserDefaults::standard().string(SettingsKey::cameraPosition);
    }
    void finishUploads() {
        // Waits, up to 10, until the shared session has nothing running, then drains so completion
        // work runs before the database is read.
        ASSERT_TRUE(foundation::URLSession::shared().waitUntilIdle(10));
        env.drain();
    }
    // Text dump of the window's views, used to check labels and the crosshairs line.
    std::string text() const { return ui::textSnapshot(*window); }

    test::TestEnvironment env;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<PlaceAccessoryViewController> placement;
    foundation::Observation positionsAnnounced;
    // Only the observer changes it.
    int announcements = 0;
};

TEST_F(AccessoryPlacementTest, ThePlacementScreenShowsTheKnownPositionOrAsksForOne) {
    struct Case {
        const char* model;
        std::optional<ui::Point> stored;
        std::optional<ui::Point> crosshairs;  // none: the position is unknown
    };
    // Each model runs with and without a stored point. A stored point is shown as it is. Without
    // one, iPhone 14 falls back to its built-in (137, 11) and iPhone 15 has nothing to show.
    const Case cases[] = {
        {"iPhone 15", std::nullopt, std::nullopt},
        {"iPhone 14", std::nullopt, ui::Point{137, 11}},
        {"iPhone 15", ui::Point{200, 30}, ui::Point{200, 30}},
        {"iPhone 14", ui::Point{140, 15}, ui::Point{140, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.stored ? " stored" : ""));
        useModel(c.model);
        // Cleared on every pass so a position stored by an earlier case does not carry into this
        // one.
        foundation::UserDefaults::standard().removeObject(SettingsKey::cameraPosition);
        if (c.stored) Core::shared().coreUserDefaults->setCameraPosition(*c.stored);
        // Reset so each opening can be seen to set it again.
        foundation::UserDefaults::standard().setBool(SettingsKey::accessoryPlacementHelpSeen, false);
        const int announcedBefore = announcements;
        openPlacement();
        // Opening posts exactly one announcement in every case, known position or not.
        EXPECT_EQ(announcements, announcedBefore + 1) << "the main screen redraws its marker";
        EXPECT_TRUE(foundation::UserDefaults::standard().boolValue(SettingsKey::accessoryPlacementHelpSeen));
        const auto shown = text();
        // Unknown position: the second button is hidden, the primary one offers Adjust, and
        // nothing is drawn. The text joins the upper paragraph and the unknown-position paragraph
        // with a blank line.
        if (!c.crosshairs) {
            EXPECT_TRUE(placement->secondaryButton->isHidden());
            EXPECT_EQ(placement->primaryButton->title(ui::ControlState::normal), localized("place_accessory.adjust_crosshairs.button"));
            EXPECT_EQ(placement->textLabel->text(), localized("place_accessory.upper_paragraph.label") + "\n\n" +
                                                        localized("place_accessory.lower_paragraph.unknown.label"));
            EXPECT_FALSE(shownCrosshairs());
        } else {
            // Known position: both buttons show, Done is primary, the known-position paragraph
            // appears somewhere in the text, and crosshairs sit at the expected point.
            EXPECT_FALSE(placement->secondaryButton->isHidden());
            EXPECT_EQ(placement->primaryButton->title(ui::ControlState::normal), localized("generic.done.button"));
            EXPECT_TRUE(contains(*placement->textLabel->text(), localized("place_accessory.lower_paragraph.known.label")));
            ASSERT_TRUE(shownCrosshairs());
            EXPECT_EQ(shownCrosshairs()->crosshairsCenter, *c.crosshairs);
            // Here the crosshairs only show the position; moving them happens on the adjustment
            // screen.
            EXPECT_FALSE(shownCrosshairs()->isDraggable);
            EXPECT_TRUE(contains(shown, "crosshairs crosshairs: at ")) << shown;
        }
        // Closed without animation so the next case opens from a bare root.
        root->dismiss(false);
        env.advanceBy(1);
    }
    // One help event per opening, with four openings.
    EXPECT_EQ(tracked("Accessory Placement Help displayed"), 4);
}

TEST_F(AccessoryPlacementTest, AdjustAsksFirstOnlyWhenTheModelHasABuiltInPosition) {
    useModel("iPhone 14");
    openPlacement();
    // The secondary button appears only when a position is known. On this built-in-position model
    // it brings up a question instead of the adjustment.
    ASSERT_TRUE(window->tap(*placement->secondaryButton));
    env.advanceBy(1);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(placement->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localized("generic.alert.title.are_you_sure"));
    // The message is the localized template with the current model's name filled in.
    EXPECT_EQ(alert->message(), foundation::formatString(localized("ios.place_accessory.alert.text"), {std::string("iPhone 14")}));
    ASSERT_EQ(alert->actions().size(), 2u);
    // The adjust action comes first and is marked destructive; cancel comes second.
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertAction::Style::destructive);
    EXPECT_EQ(alert->actions()[1]->style(), ui::AlertAction::Style::cancel);
    ASSERT_TRUE(alert->tapAction(localized("generic.cancel.button")));
    env.advanceBy(1);
    // Cancel leaves the placement screen with nothing over it.
    EXPECT_FALSE(placement->presentedViewController());

    ASSERT_TRUE(window->tap(*placement->secondaryButton));
    env.advanceBy(1);
    alert = std::dynamic_pointer_cast<ui::AlertController>(placement->presentedViewController());
    ASSERT_TRUE(alert);
    // The destructive action carries the Adjust button's title and opens the adjustment.
    ASSERT_TRUE(alert->tapAction(localized("place_accessory.adjust_crosshairs.button")));
    env.advanceBy(1);
    ASSERT_TRUE(adjustment());
    EXPECT_EQ(adjustment()->modalPresentationStyle(), ui::ModalPresentationStyle::fullScreen);

    // Done closes the placement screen with a haptic.
    adjustment()->closeButtonTapped(*adjustment()->doneButton);
    env.advanceBy(1);
    // Baseline read after the adjustment has closed, so the comparison below counts only the Done
    // tap's impact.
    const auto medium = ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium);
    ASSERT_TRUE(window->tap(*placement->primaryButton));
    env.advanceBy(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium), medium + 1);
}

TEST_F(AccessoryPlacementTest, WithoutABuiltInPositionAdjustOpensAtOnceAndStartsBelowTheTopInset) {
    // No built-in position and, in this test, nothing stored, so the primary button is Adjust.
    useModel("iPhone 15");
    openPlacement();
    const auto medium = ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium);
    ASSERT_TRUE(window->tap(*placement->primaryButton));
    env.advanceBy(1);
    auto adjust = adjustment();
    ASSERT_TRUE(adjust) << "no question first";
    // An unchanged medium count shows that this tap plays no haptic.
    EXPECT_EQ(ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium), medium);
    // 195 is half the 390-point width; the top is 90 points below the window's 47-point top inset.
    EXPECT_EQ(adjust->crosshairsStartPosition, (ui::Point{195, 47 + 90}));
    // Hidden because there is no built-in position to go back to.
    EXPECT_TRUE(adjust->resetButton->isHidden());
    EXPECT_TRUE(adjust->crosshairsOverlay->isDraggable);
    EXPECT_EQ(tracked("Adjust Crosshairs displayed"), 1);
    // The instruction names the Apply button through the localized template.
    EXPECT_EQ(adjust->textLabel->text(), foundation::formatString(localized("adjust_crosshairs.upper_paragraph.label"),
                                                                  {localized("generic.apply.button")}));

    // With a stored position, Adjust opens without the alert and starts there.
    adjust->closeButtonTapped(*adjust->doneButton);
    env.advanceBy(1);
    EXPECT_FALSE(storedText()) << "closing stores nothing";
    // Stored through the core defaults directly, without the screen; the next Adjust reads it.
    Core::shared().coreUserDefaults->setCameraPosition({250, 300});
    // Called directly. On a model without a built-in position it presents the adjustment with no
    // alert.
    placement->confirmAdjust();
    env.advanceBy(1);
    ASSERT_TRUE(adjustment());
    // The stored point becomes the start in place of the inset-based one.
    EXPECT_EQ(adjustment()->crosshairsStartPosition, (ui::Point{250, 300}));
}

// Without a stored or built-in place the crosshairs start below the safe area the view has when it
// lays out (a status bar or a rotation changes it after the screen is shown), one pair of them,
// until a finger moves them: from then on they stay where it put them.
TEST_F(AccessoryPlacementTest, WithoutABuiltInPositionTheStartFollowsTheSafeAreaUntilAFingerMovesIt) {
    useModel("iPhone 15");
    openPlacement();
    ASSERT_TRUE(window->tap(*placement->primaryButton));
    env.advanceBy(1);
    auto adjust = adjustment();
    ASSERT_TRUE(adjust);
    // Read unscaled, in the same points as the start position.
    const auto centre = [&] { return adjust->crosshairsOverlay->unscaledCrosshairsCenter(); };
    // A 59-point top puts the start at 149 and a 20-point top puts it at 110. Each layout replaces
    // both the start and the drawn crosshairs.
    for (const double top : {59.0, 20.0}) {
        window->setSafeAreaInsets({top, 0, 34, 0});
        env.drain();
        EXPECT_EQ(adjust->crosshairsStartPosition, (ui::Point{195, top + 90}));
        EXPECT_EQ(centre(), (ui::Point{195, top + 90}));
        // Each new start replaces the overlay rather than adding a second one.
        EXPECT_EQ(adjust->crosshairsOverlayView->subviews().size(), 1u) << "the crosshairs of the earlier start are gone";
    }
    // After the last pass the crosshairs sit at (195, 110). The finger lands right on them and
    // moves 50 points down, so they move 10 to (195, 120).
    ASSERT_TRUE(window->touchDown({195, 110}));
    window->moveTouch({195, 160});
    window->touchUp();
    const ui::Point moved = centre();
    EXPECT_EQ(moved, (ui::Point{195, 120})) << "a fifth of the finger's 50 points";
    // An untouched start would now move back to 137; after the drag it stays at 120.
    window->setSafeAreaInsets({47, 0, 34, 0});
    env.drain();
    EXPECT_EQ(centre(), moved) << "where the finger left them";
    EXPECT_EQ(adjust->crosshairsOverlayView->subviews().size(), 1u);
}

// Adds a loopback database that receives the uploads. The environment variable points at the
// database's root for the fixture's lifetime.
class ApplyPositionTest : public AccessoryPlacementTest {
protected:
    test::LoopbackDatabase database;
    // Declared after database because members are initialised in declaration order, so
    // database.root() already exists here. The variable is set after the base constructor has run
    // and restored before the base destructor's body runs.
    test::ScopedEnvironmentVariable databaseRoot{"VANTELO_DATABASE_DEVICE_DATA_ROOT", database.root()};
};

TEST_F(ApplyPositionTest, ADragAndApplyStoresReportsAndUploadsThePosition) {
    useModel("iPhone 15");
    openPlacement();
    auto adjust = openAdjustment();
    ASSERT_TRUE(adjust);
    drag(*adjust, {50, -25});  // a fifth: 10 right, 5 up
    // The crosshairs moved by a fifth of the drag.
    EXPECT_EQ(adjust->crosshairsOverlay->crosshairsCenter, (ui::Point{205, 132}));
    // Done applies the position and closes the adjustment.
    ASSERT_TRUE(window->tap(*adjust->doneButton));
    env.advanceBy(1);
    EXPECT_FALSE(adjustment());
    EXPECT_EQ(storedText(), "205.0|132.0");
    EXPECT_EQ(tracked("Camera Position set"), 1);
    EXPECT_TRUE(env.logged("📸 Camera Position: CGPoint(x: 205.0, y: 132.0)"));
    // Uploads run on the shared session, so they are awaited before the database is read.
    finishUploads();
    ASSERT_EQ(database.requests().size(), 1u);
    // One record per vendor identifier, stored under the model's name. nativeBounds are the 390 by
    // 844 bounds times the native scale 3, which gives 1170 by 2532.
    EXPECT_EQ(database.stored("//camera-positions/ios/iPhone 15/" + DeviceService::identifierForVendor()),
              nlohmann::ordered_json::parse(R"json({"x":205.0,"y":132.0,"nativeScale":3.0,"nativeBounds":"(0.0, 0.0, 1170.0, 2532.0)"})json"));

    // Back on the placement screen the crosshairs are where they were put, and the main screen
    // was told.
    EXPECT_EQ(shownCrosshairs()->crosshairsCenter, (ui::Point{205, 132}));
    // At least one announcement from opening plus one from applying.
    EXPECT_GE(announcements, 2);
}

TEST_F(ApplyPositionTest, ApplyingWithoutAMoveStoresAgainButReportsAndUploadsNothing) {
    struct Case {
        const char* model;
        double nativeScale;  // display zoom on when above the scale 3
        std::optional<ui::Point> stored;
    };
    // Points with fractions and a native scale of 3.5 check that applying without a move stores
    // the start back as it was.
    const Case cases[] = {
        {"iPhone 14", 3, std::nullopt},
        {"iPhone 14", 3.5, std::nullopt},
        {"iPhone 13 mini", 3.5, ui::Point{125.1, 14.3}},
        {"iPhone 15", 3.5, ui::Point{101.7, 333.3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " nativeScale " + std::to_string(c.nativeScale));
        foundation::SharedInstances::resetAll();  // the zoom factor is taken once per run
        // Registered again after the reset, before any storyboard is used.
        registerInterfaceFiles();
        registerDiffuserStoryboard();
        // Set before the model and the screens are used, so the zoom factor taken once per run
        // comes from this scale.
        ui::Screen::main().setNativeScale(c.nativeScale);
        useModel(c.model);
        foundation::UserDefaults::standard().removeObject(SettingsKey::cameraPosition);
        if (c.stored) Core::shared().coreUserDefaults->setCameraPosition(*c.stored);
        openPlacement();
        auto adjust = openAdjustment();
        ASSERT_TRUE(adjust);
        // Captured before applying. Crosshairs that were never moved keep their centre at this
        // point.
        const auto start = *adjust->crosshairsStartPosition;
        adjust->applyPosition();
        env.advanceBy(1);
        ASSERT_TRUE(storedText());
        // Read back through the core defaults, the stored point equals the start.
        EXPECT_EQ(*Core::shared().coreUserDefaults->cameraPosition(), start);
        root->dismiss(false);
        env.advanceBy(1);
    }
    // No position event across all four cases.
    EXPECT_EQ(tracked("Camera Position set"), 0);
    finishUploads();
    // And nothing was sent.
    EXPECT_TRUE(database.requests().empty());
}

TEST_F(ApplyPositionTest, APulledStartAndAResetCountAsChanges) {
    useModel("iPhone 14");
    // 5 mm from the built-in position: the overlay pulls the crosshairs onto it.
    Core::shared().coreUserDefaults->setCameraPosition({137, 45});
    openPlacement();
    auto adjust = openAdjustment();
    // The start stays at the stored point; only the overlay moves onto the built-in one.
    EXPECT_EQ(adjust->crosshairsStartPosition, (ui::Point{137, 45}));
    EXPECT_EQ(adjust->crosshairsOverlay->crosshairsCenter, (ui::Point{137, 11}));
    // The centre differs from the start, so applying counts as a change and is reported.
    adjust->applyPosition();
    env.advanceBy(1);
    EXPECT_EQ(storedText(), "137.0|11.0");
    EXPECT_EQ(tracked("Camera Position set"), 1);

    // A stored position next to the built-in one, then Reset and apply: the built-in one.
    Core::shared().coreUserDefaults->setCameraPosition({140, 14});
    // A second adjustment, opened from the same placement screen, starts at the new stored point.
    adjust = openAdjustment();
    // Reset is offered because this model has a built-in position.
    EXPECT_FALSE(adjust->resetButton->isHidden());
    // Reset replaces the overlay with one at the built-in point.
    ASSERT_TRUE(window->tap(*adjust->resetButton));
    EXPECT_EQ(adjust->crosshairsOverlayView->subviews().size(), 1u) << "the old crosshairs are gone";
    EXPECT_EQ(adjust->crosshairsOverlay->crosshairsCenter, (ui::Point{137, 11}));
    EXPECT_EQ(adjust->crosshairsStartPosition, (ui::Point{140, 14})) << "the start stays";
    ASSERT_TRUE(window->tap(*adjust->doneButton));
    env.advanceBy(1);
    EXPECT_EQ(storedText(), "137.0|11.0");
    EXPECT_EQ(tracked("Camera Position set"), 2);
    finishUploads();
    ASSERT_EQ(database.requests().size(), 2u);
    // The body of the last request carries the point and marks it as micro-adjusted.
    const auto record = nlohmann::json::parse(database.requests().back().body);
    EXPECT_EQ(record["x"], 137.0);
    EXPECT_EQ(record["isMicroAdjusted"], true);
}

// The video keeps below the close button and the column reaches the bottom of the safe area
// whichever safe area the screen's view has when it lays out, on the placement screen and on the
// adjustment: a notch's top and a home indicator's bottom as well as a 20-point status bar's.
TEST_F(AccessoryPlacementTest, TheVideoAndTheColumnFollowAChangeOfTheirViewsSafeArea) {
    useModel("iPhone 15");
    // The window's height, 844 points.
    const double height = window->bounds().height();
    struct Insets {
        double top, bottom;
    };
    // For each of three safe areas, checks the video's top and height and the column below it.
    const auto followsEach = [&](const ui::View& video, const char* screen) {
        for (const Insets insets : {Insets{20, 0}, Insets{59, 34}, Insets{47, 21}}) {
            window->setSafeAreaInsets({insets.top, 0, insets.bottom, 0});
            env.drain();
            const ui::Rect shown = video.frameInWindow();
            // 64 at a 20-point status bar, moved down by whatever the top inset adds beyond 20:
            // 103 at 59 and 91 at 47.
            EXPECT_EQ(shown.minY(), 64 + insets.top - 20) << screen << " " << insets.top;
            // 35% of 844, which is 295.4, whatever the insets.
            EXPECT_DOUBLE_EQ(shown.height(), height * 0.35) << screen;
            std::shared_ptr<ui::View> column;
            // The column is found by outlet name among the video's siblings; the last match wins.
            for (const auto& view : video.superview()->subviews()) {
                if (view->outletName() == "placementColumnView") column = view;
            }
            ASSERT_TRUE(column) << screen;
            EXPECT_DOUBLE_EQ(column->frameInWindow().minY(), shown.maxY()) << screen << " " << insets.top;
            // The column ends at the safe area's bottom: 844 - 34 = 810 with a home indicator, 844
            // with no bottom inset.
            EXPECT_DOUBLE_EQ(column->frameInWindow().maxY(), height - insets.bottom) << screen << " " << insets.bottom;
        }
    };
    openPlacement();
    followsEach(*placement->videoView, "placement");
    // The adjustment opens over the last insets, (47, 21), and is taken through the same three.
    auto adjust = openAdjustment();
    ASSERT_TRUE(adjust);
    followsEach(*adjust->videoView, "adjustment");
}

TEST_F(AccessoryPlacementTest, TheHelpVideoLoopsAfterAPauseAndFollowsTheAppearance) {
    useModel("iPhone 14");
    openPlacement();
    // The player the screen built for its help video.
    auto player = placement->player();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->currentItem()->path().filename(), "accessory_placement_light.mp4");
    EXPECT_TRUE(player->isPlaying());
    // The player's layer fills the video view.
    EXPECT_EQ(placement->playerLayer()->frame(), placement->videoView->bounds());

    env.advanceBy(player->currentItem()->duration() - 1);  // 1 s of the video was already played
    // The video has reached its end and stopped.
    EXPECT_FALSE(player->isPlaying());
    // The video stays paused for 2 seconds and restarts from 0 at exactly 2, its second start.
    env.advanceBy(1.99);
    EXPECT_FALSE(player->isPlaying()) << "waits 2 s";
    env.advanceBy(0.01);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->currentTime(), 0);
    EXPECT_EQ(player->timesStarted(), 2);

    // Dark appearance: the dark video replaces the light one, which stops and leaves its layer.
    ui::Application::shared().setUserInterfaceStyle(ui::UserInterfaceStyle::dark);
    // Changing the appearance builds a new player right away.
    ASSERT_TRUE(placement->player());
    EXPECT_EQ(placement->player()->currentItem()->path().filename(), "accessory_placement_dark.mp4");
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(placement->videoView->layer().sublayers().size(), 1u) << "layers are replaced, never stacked";
    // Dropping this test's reference leaves one player alive, so nothing else holds on to the
    // replaced one.
    player.reset();
    EXPECT_EQ(av::Player::liveCount(), 1u);
    // Restores the light appearance the test started in.
    ui::Application::shared().setUserInterfaceStyle(ui::UserInterfaceStyle::light);
}

TEST_F(AccessoryPlacementTest, AClosedScreensVideoDoesNotComeBack) {
    useModel("iPhone 15");
    openPlacement();
    auto adjust = openAdjustment();
    ASSERT_TRUE(adjust);
    // The adjustment plays its own video.
    EXPECT_EQ(adjust->player()->currentItem()->path().filename(), "accessory_placement_drag_crosshairs.mp4");
    // A weak pointer watches the player without keeping it alive.
    std::weak_ptr<av::Player> player = adjust->player();
    // Runs the video to its end, so its restart wait is pending when the screen closes.
    env.advanceBy(adjust->player()->currentItem()->duration());
    // The Done button is passed as the sender. Resetting adjust then drops the test's strong
    // reference to the screen.
    adjust->closeButtonTapped(*adjust->doneButton);
    adjust.reset();
    env.advanceBy(1);
    EXPECT_TRUE(player.expired()) << "the screen and its video are gone";
    env.advanceBy(3);  // the loop's wait passes without a screen
    EXPECT_EQ(av::Player::liveCount(), 1u) << "only the placement screen's video";
    // Becoming active plays the video of the screen that is still there.
    placement->player()->pause();
    // The placement video was paused first, so becoming active is what starts it again.
    foundation::NotificationCenter::defaultCenter().post(ui::Application::didBecomeActiveNotification);
    EXPECT_TRUE(placement->player()->isPlaying());
}

}  // namespace
}  // namespace vantelo
