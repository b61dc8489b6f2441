// The accessory's crosshairs: the built-in camera positions of the models, the sizes and the
// allowed square in points, the pull of a far start onto the built-in position, dragging, the
// recorded drawing, rotation and display zoom, and the main screen's marker.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "tests/main/MainScreenFixture.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/main/AccessoryPlacementCrosshairsOverlay.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/MainViewController.h"
#include "vantelo/measure/CameraPosition.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/CoreUserDefaults.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

using Overlay = AccessoryPlacementCrosshairsOverlay;

void useModel(const std::string& name) {
    auto model = device::ModelCatalogue::shared().byDisplayName(name);
    ASSERT_TRUE(model) << name << " is not in the catalogue";
    device::ModelCatalogue::shared().setCurrent(*model);
}

// Both axes must be within the tolerance, edges included; the default 1e-9 absorbs rounding such
// as five times a millimetre later divided by five.
bool near(ui::Point a, ui::Point b, double tolerance = 1e-9) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

// The constructor sets scale and native scale both to 3, so the display zoom factor scale /
// nativeScale is 1 unless a test changes one of them.
class CrosshairsOverlayTest : public ::testing::Test {
protected:
    CrosshairsOverlayTest() {
        test::usePhoneScreen();
        ui::Screen::main().setScale(3);
        ui::Screen::main().setNativeScale(3);
    }

    // An overlay in a container of the screen's size, as the screens place it.
    std::shared_ptr<Overlay> place(bool draggable, ui::Point centre, bool noInnerLines = false) {
        // Each call replaces the container, so an earlier overlay lives on only if the caller
        // still holds it; the container is what a test later puts into a window.
        container = std::make_shared<ui::View>(ui::Screen::main().bounds());
        // The arguments are colour, draggable, noInnerLines, the frame (the whole screen) and the
        // starting centre in points.
        auto overlay = Overlay::make(ui::Color::systemOrangeColor(), draggable, noInnerLines, ui::Screen::main().bounds(), centre);
        container->addSubview(overlay);
        return overlay;
    }

    // Gives the tests logged(), logLines() and drain(), which runs work queued for the next turn.
    test::TestEnvironment env;
    std::shared_ptr<ui::View> container;
};

// Models absent from the table, unrecognised identifiers and simulators all get no built-in
// position.
TEST_F(CrosshairsOverlayTest, EveryModelOfTheTableHasItsBuiltInPositionAndOthersNone) {
    struct Case {
        const char* model;
        std::optional<ui::Point> position;
    };
    const Case cases[] = {
        {"iPhone 6", ui::Point{117.5, -48}},       {"iPhone 7", ui::Point{119.5, -48}},
        {"iPhone SE", ui::Point{160, -72.5}},       {"iPhone X", ui::Point{233, 11}},
        {"iPhone 11", ui::Point{230.5, 8}},         {"iPhone 11 Pro", ui::Point{231, 10}},
        {"iPhone 12 mini", ui::Point{232.8, 15.7}}, {"iPhone 12 Pro", ui::Point{238, 11.6}},
        {"iPhone 13", ui::Point{136.3, 12.3}},      {"iPhone 13 mini", ui::Point{124.8, 13.6}},
        {"iPhone 13 Pro", ui::Point{137, 11}},      {"iPhone 14", ui::Point{137, 11}},
        {"iPhone 14 Pro", ui::Point{240, 29}},      {"iPhone 15 Pro", ui::Point{240, 29}},
        {"iPhone 15 Pro Max", ui::Point{259, 30}},  {"iPhone 16", ui::Point{240.5, 30.7}},
        {"iPhone 16 Pro", ui::Point{239.8, 31.5}},  {"iPad Pro (11-inch)", ui::Point{417.5, -26}},
        {"iPhone 12", std::nullopt},                {"iPhone 15", std::nullopt},
        {"iPhone SE (2nd generation)", std::nullopt}, {"iPhone 8", std::nullopt},
        {"iPhone 6 Plus", std::nullopt},
    };
    // SCOPED_TRACE adds the model name to every failure inside this iteration.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        useModel(c.model);
        EXPECT_EQ(CameraPosition::defaultFrontCameraPosition(), c.position);
    }
    device::ModelCatalogue::shared().setCurrent(device::ModelCatalogue::unrecognised("iPhone99,9"));
    EXPECT_EQ(CameraPosition::defaultFrontCameraPosition(), std::nullopt);
    // The simulator wraps iPhone 14, which has a position of its own, yet still gets none.
    device::ModelCatalogue::shared().setCurrent(
        device::ModelCatalogue::simulator(*device::ModelCatalogue::shared().byDisplayName("iPhone 14")));
    EXPECT_EQ(CameraPosition::defaultFrontCameraPosition(), std::nullopt) << "a simulator has no camera to cover";
}

// Worked numbers: 26.5 mm / 25.4 × 460 ppi ≈ 479.9 pixels, ÷ scale 3 ≈ 159.97 points; 2 mm gives
// 12.07 points the same way, so both values are in points despite the name.
TEST_F(CrosshairsOverlayTest, SizesFollowTheDensityTheScaleAndTheZoom) {
    useModel("iPhone 14");  // 460 ppi
    auto overlay = place(false, {137, 11});
    EXPECT_NEAR(overlay->circleDiameterPx, 159.97, 0.005);
    EXPECT_NEAR(overlay->restrictiveDistance, 12.07, 0.005);

    // A model without a density is taken as 460 pixels per inch.
    auto model = *device::ModelCatalogue::shared().byDisplayName("iPhone 14");
    // Clearing the density must give the same diameter as iPhone 14's own 460 ppi.
    model.pixelsPerInch.reset();
    device::ModelCatalogue::shared().setCurrent(model);
    EXPECT_NEAR(place(false, {137, 11})->circleDiameterPx, 159.97, 0.005);
}

TEST_F(CrosshairsOverlayTest, AStartFartherThanTwoMillimetresIsPulledOntoTheBuiltInPosition) {
    useModel("iPhone 14");
    // Points per millimetre for the current model, so each case reads as a distance in
    // millimetres.
    const double mm = CameraPosition::pointsForMillimetres(1);
    struct Case {
        const char* what;
        ui::Point start;
        ui::Point expected;
    };
    // The 1 mm case moves 1 mm along each axis, so no single axis passes the 2 mm limit and the
    // start is kept.
    const Case cases[] = {
        {"5 mm right", {137 + 5 * mm, 11}, {137, 11}},
        {"5 mm below", {137, 11 + 5 * mm}, {137, 11}},
        {"1 mm away", {137 + mm, 11 + mm}, {137 + mm, 11 + mm}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto overlay = place(true, c.start);
        EXPECT_TRUE(near(overlay->crosshairsCenter, c.expected)) << overlay->crosshairsCenter;
    }
    // Only the x message is checked, and the first case produces it.
    EXPECT_TRUE(env.logged("Out of restriction on x-axis"));

    // Exactly as far as allowed (the farthest representable point) is kept: the test is strict.
    const double limit = place(true, {137, 11})->restrictiveDistance;
    // 137 + limit can round to a value whose offset from 137 exceeds limit; stepping down one
    // representable double at a time finds the farthest x whose computed offset still does not.
    double x = 137 + limit;
    while (x - 137 > limit) x = std::nextafter(x, 0.0);
    EXPECT_EQ(place(true, {x, 11})->crosshairsCenter, (ui::Point{x, 11}));

    // Without a built-in position there is no square, so even a start hundreds of points away
    // stays put.
    useModel("iPhone 15");  // no built-in position: no restriction at all
    auto free = place(true, {20, 700});
    EXPECT_FALSE(free->restrictiveBoundsCenter);
    EXPECT_EQ(free->crosshairsCenter, (ui::Point{20, 700}));
}

TEST_F(CrosshairsOverlayTest, ADragStartsInsideTheSquareAroundTheCentreAndMovesAFifth) {
    useModel("iPhone 15");
    auto overlay = place(true, {195, 400});
    // h is half the side of the square in which a touch may begin a drag; it is also the
    // half-length of the cross's arms in the drawing.
    const double h = 0.75 * overlay->circleDiameterPx;

    overlay->touchesBegan({195 + h, 400});
    EXPECT_FALSE(overlay->isDragging) << "the square's edge does not count";
    overlay->touchesBegan({195 + h - 1e-6, 400});
    EXPECT_TRUE(overlay->isDragging);
    // Ending the touch clears isDragging, so the window-driven drag below starts from a clean
    // state.
    overlay->touchesEnded();
    EXPECT_FALSE(overlay->isDragging);

    // Through the window: a finger moved 10 points moves the crosshairs 2.
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    // Touches now reach the overlay by hit-testing through the window and the container.
    window->addSubview(container);
    ASSERT_TRUE(window->touchDown({200, 400}));
    window->moveTouch({210, 400});
    // The finger moved +10 in x, and a fifth of that moves the centre from 195 to 197.
    EXPECT_TRUE(near(overlay->crosshairsCenter, {197, 400}));
    window->moveTouch({210, 410});
    EXPECT_TRUE(near(overlay->crosshairsCenter, {197, 402}));
    // Fingers inside the margins only: 32 at the sides, 16 below the safe area, 120 at the bottom.
    for (ui::Point outside : {ui::Point{31, 400}, ui::Point{390 - 31, 400}, ui::Point{200, 15}, ui::Point{200, 844 - 119}}) {
        window->moveTouch(outside);
        EXPECT_TRUE(near(overlay->crosshairsCenter, {197, 402})) << outside;
    }
    // A cancelled touch ends the drag just as an ended one does.
    window->cancelTouch();
    EXPECT_FALSE(overlay->isDragging);
    window->removeFromSuperview();

    // Same centre and touch as the first drag, differing only in draggable being false.
    auto fixed = place(false, {195, 400});
    fixed->touchesBegan({195, 400});
    EXPECT_FALSE(fixed->isDragging) << "a fixed overlay ignores touches";
}

TEST_F(CrosshairsOverlayTest, AMoveOutOfTheSquareIsRefusedAndTheFingerReanchored) {
    useModel("iPhone 14");
    auto overlay = place(true, {137, 11});
    // The square's half-side is 2 mm in points, about 12.07 on this model.
    const double limit = overlay->restrictiveDistance;  // about 12 points
    // The top margin keeps the finger below y = 16; a finger below the crosshairs drags them.
    overlay->touchesBegan({137, 11 + 50});
    ASSERT_TRUE(overlay->isDragging);
    // The finger moves 5·limit − 1 in x, and a fifth of that is limit − 0.2.
    overlay->touchesMoved({137 + 5 * limit - 1, 61});  // a fifth: 0.2 short of the limit
    const double allowed = 137 + limit - 0.2;
    EXPECT_TRUE(near(overlay->crosshairsCenter, {allowed, 11}, 1e-9)) << overlay->crosshairsCenter;
    // A fifth of 5·limit + 9 is limit + 1.8, past the square, so the centre keeps its previous
    // value.
    overlay->touchesMoved({137 + 5 * limit + 9, 61});  // 1.8 beyond it: refused
    EXPECT_TRUE(near(overlay->crosshairsCenter, {allowed, 11}, 1e-9));
    EXPECT_TRUE(env.logged("Out of restriction on x-axis"));
    // Re-anchored on the refused finger, the next move counts from the drag's start again: 10
    // points back put the crosshairs a fifth of (centre − 10 − start) from the start.
    overlay->touchesMoved({137 + 5 * limit - 1, 61});
    // With limit ≈ 12.07 this works out to about 137 + 0.2 × 1.87 ≈ 137.37.
    EXPECT_TRUE(near(overlay->crosshairsCenter, {137 + (allowed - 10 - 137) * 0.2, 11}, 1e-9)) << overlay->crosshairsCenter;
    // Ten times the limit in y is twice the limit after the fifth, so the y check refuses it and
    // logs.
    overlay->touchesMoved({137, 61 + 10 * limit});
    EXPECT_TRUE(env.logged("Out of restriction on y-axis"));
}

TEST_F(CrosshairsOverlayTest, TheDrawingIsACrossAndTheAccessorysCircle) {
    useModel("iPhone 15");
    // The cross is drawn in both modes; noInnerLines only adds a black fill before the circle.
    for (bool noInnerLines : {false, true}) {
        SCOPED_TRACE(noInnerLines);
        auto overlay = place(false, {195, 400}, noInnerLines);
        overlay->display();
        const auto* drawing = overlay->lastDrawing();
        ASSERT_TRUE(drawing);
        const auto& ops = drawing->operations();
        // Two operations (cross and circle), or three when the fill is added.
        ASSERT_EQ(ops.size(), noInnerLines ? 3u : 2u);
        const double d = overlay->circleDiameterPx;
        const double h = 0.75 * d;

        EXPECT_EQ(ops[0].kind, ui::DrawOperation::Kind::stroke);
        EXPECT_EQ(ops[0].color, ui::Color::systemOrangeColor());
        EXPECT_EQ(ops[0].lineWidth, 2.5);
        const auto& lines = ops[0].path.elements();
        // Four points, two per arm: horizontal from −h to +h, then vertical from −h to +h about
        // the centre.
        ASSERT_EQ(lines.size(), 4u);
        // Arms reach 0.75·d from the centre while the circle's radius is 0.5·d, so each arm
        // extends a quarter of the diameter beyond the circle.
        EXPECT_EQ(lines[0].point, (ui::Point{195 - h, 400}));
        EXPECT_EQ(lines[1].point, (ui::Point{195 + h, 400}));
        EXPECT_EQ(lines[2].point, (ui::Point{195, 400 - h}));
        EXPECT_EQ(lines[3].point, (ui::Point{195, 400 + h}));

        std::size_t next = 1;
        if (noInnerLines) {
            EXPECT_EQ(ops[1].kind, ui::DrawOperation::Kind::fill) << "the fill comes before the circle's stroke";
            EXPECT_EQ(ops[1].color, ui::Color::blackColor());
            next = 2;
        }
        const auto& circle = ops[next];
        EXPECT_EQ(circle.kind, ui::DrawOperation::Kind::stroke);
        EXPECT_EQ(circle.lineWidth, 2.5);
        ASSERT_FALSE(circle.path.elements().empty());
        // Only the final path element is checked; it must be an arc making one full turn.
        const auto& arc = circle.path.elements().back();
        EXPECT_EQ(arc.kind, ui::PathElement::Kind::arc);
        EXPECT_EQ(arc.center, (ui::Point{195, 400}));
        EXPECT_EQ(arc.radius, d / 2);
        EXPECT_NEAR(arc.endAngle - arc.startAngle, 2 * std::numbers::pi, 1e-12);
    }
}

TEST_F(CrosshairsOverlayTest, RotatingKeepsTheCrosshairsOverTheSameSpotOfTheDisplay) {
    useModel("iPad Pro (11-inch)");
    // An 11-inch iPad in portrait at scale 2, so the zoom factor stays 1.
    ui::Screen::main().setBounds({0, 0, 834, 1194});
    ui::Screen::main().setScale(2);
    ui::Screen::main().setNativeScale(2);
    // The start is 6 points below the built-in y of −26, in screen coordinates.
    auto overlay = place(false, {417.5, -20});
    const auto& screen = ui::Screen::main();
    // The fixed coordinate space does not rotate, so it is the reference for "the same spot of the
    // display".
    const ui::Point fixedBefore = screen.coordinateSpace().convert(overlay->crosshairsCenter, screen.fixedCoordinateSpace());

    // The device tells of the turn before the interface has rotated.
    ui::Device::current().setOrientation(ui::DeviceOrientation::landscapeRight);
    ui::Screen::main().setOrientation(ui::InterfaceOrientation::landscapeLeft);
    // The overlay's response to the orientation change is queued; draining runs it before the
    // checks.
    env.drain();
    const ui::Point fixedAfter = screen.coordinateSpace().convert(overlay->crosshairsCenter, screen.fixedCoordinateSpace());
    EXPECT_TRUE(near(fixedAfter, fixedBefore)) << fixedBefore << " became " << fixedAfter;
    EXPECT_FALSE(near(overlay->crosshairsCenter, {417.5, -20}, 1)) << "the screen's coordinates changed";
    // The overlay's frame must follow the rotated screen bounds.
    EXPECT_EQ(overlay->frame(), screen.bounds());
    ASSERT_TRUE(overlay->restrictiveBoundsCenter);
    // The square's centre is also moved, and it maps back to the built-in position in fixed
    // coordinates.
    EXPECT_TRUE(near(screen.coordinateSpace().convert(*overlay->restrictiveBoundsCenter, screen.fixedCoordinateSpace()),
                     {417.5, -26}));
}

// Display zoom: the overlay holds z times the points it is given, and an untouched overlay gives
// back exactly the point it started from. Positions are pinned in portrait, where the order of
// zooming and converting does not matter.
TEST_F(CrosshairsOverlayTest, PositionsOfModelsInPortraitWithDisplayZoomOnAndOff) {
    struct Case {
        const char* model;
        double scale, nativeScale;
        ui::Point builtIn;
    };
    // Native scale 3.5 with scale 3 gives z = 3 / 3.5 ≈ 0.857; equal scales give z = 1.
    const Case cases[] = {
        {"iPhone 14", 3, 3, {137, 11}},
        {"iPhone 14", 3, 3.5, {137, 11}},
        {"iPhone 16 Pro", 3, 3, {239.8, 31.5}},
        {"iPhone 16 Pro", 3, 3.5, {239.8, 31.5}},
        {"iPhone SE", 2, 2, {160, -72.5}},
        {"iPhone 13 mini", 3, 3.5, {124.8, 13.6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " zoom " + std::to_string(c.scale / c.nativeScale));
        // Without the reset, the zoom factor cached in an earlier iteration would be used again
        // here.
        foundation::SharedInstances::resetAll();  // the zoom factor is taken once per run
        ui::Screen::main().setScale(c.scale);
        ui::Screen::main().setNativeScale(c.nativeScale);
        useModel(c.model);
        const double z = c.scale / c.nativeScale;
        auto overlay = place(false, c.builtIn);
        ASSERT_TRUE(overlay->restrictiveBoundsCenter);
        // For example, iPhone 14 at z ≈ 0.857 holds 137 × z ≈ 117.43 and 11 × z ≈ 9.43.
        EXPECT_TRUE(near(*overlay->restrictiveBoundsCenter, {z * c.builtIn.x, z * c.builtIn.y}));
        EXPECT_TRUE(near(overlay->crosshairsCenter, {z * c.builtIn.x, z * c.builtIn.y}));
        EXPECT_NEAR(overlay->circleDiameterPx, z * CameraPosition::pointsForMillimetres(26.5), 1e-9);
        // Converting z times the point back must return the built-in point bit for bit, not merely
        // nearly.
        EXPECT_EQ(overlay->unscaledCrosshairsCenter(), c.builtIn) << "exactly, not within rounding";

        // A start inside the square is kept and read back as given.
        const ui::Point start{c.builtIn.x + 0.3, c.builtIn.y + 0.7};
        EXPECT_EQ(place(false, start)->unscaledCrosshairsCenter(), start);
    }
}

// The main screen's marker -----------------------------------------------------------------------

// A returning user's main screen, at the screen scale of the overlay tests above.
class AccessoryMarkerTest : public test::MainScreenFixture {
protected:
    AccessoryMarkerTest() {
        ui::Screen::main().setScale(3);
        ui::Screen::main().setNativeScale(3);
    }
    // As the placement screen announces it; the main screen redraws on its next turn.
    void positionChanged() {
        foundation::NotificationCenter::defaultCenter().post(NotificationName::cameraPositionChanged);
        env.drain();
    }
    // The marker is the last subview of the crosshairs container, or null when that container is
    // empty or the last view is not an overlay.
    std::shared_ptr<Overlay> marker() const {
        const auto& shown = screen->crosshairsOverlayView->subviews();
        return shown.empty() ? nullptr : std::dynamic_pointer_cast<Overlay>(shown.back());
    }
};

TEST_F(AccessoryMarkerTest, TheMarkerShowsWithTheAccessoryOnceTheHelpWasSeen) {
    useModel("iPhone 14");
    Core::shared().setDiffuser(Diffuser::ACCESSORY);
    show();
    // The diffuser is the accessory and the model has a built-in position, so only the unseen help
    // keeps the marker hidden.
    EXPECT_FALSE(marker()) << "the placement help was not seen yet";

    foundation::UserDefaults::standard().setBool(SettingsKey::accessoryPlacementHelpSeen, true);
    positionChanged();
    ASSERT_TRUE(marker());
    // Exactly one marker, placed at iPhone 14's built-in position.
    EXPECT_EQ(screen->crosshairsOverlayView->subviews().size(), 1u);
    EXPECT_EQ(marker()->crosshairsCenter, (ui::Point{137, 11}));
    EXPECT_FALSE(marker()->isDraggable);
    EXPECT_TRUE(marker()->noInnerLines);
    EXPECT_EQ(marker()->color, ui::Color::named("color-orange"));

    // A stored position wins, and a change redraws one marker, not a second.
    Core::shared().coreUserDefaults->setCameraPosition({140, 14});
    positionChanged();
    EXPECT_EQ(screen->crosshairsOverlayView->subviews().size(), 1u);
    // Still one subview after the second notification: the old marker was replaced, not joined by
    // a new one.
    EXPECT_EQ(marker()->crosshairsCenter, (ui::Point{140, 14}));

    Core::shared().setDiffuser(Diffuser::PAP_80);
    // No position notification is posted here; changing the diffuser and draining is enough to
    // remove the marker.
    env.drain();
    EXPECT_FALSE(marker()) << "the paper diffuser has no marker";
}

TEST_F(AccessoryMarkerTest, ABadStoredPositionFallsBackToTheBuiltInOneOrNone) {
    foundation::UserDefaults::standard().setBool(SettingsKey::accessoryPlacementHelpSeen, true);
    Core::shared().setDiffuser(Diffuser::ACCESSORY);
    struct Case {
        const char* model;
        const char* stored;
        std::optional<ui::Point> marker;
    };
    // Stored positions are "x|y" strings; a NaN, a missing coordinate or a point far off the
    // screen falls back to the built-in position, or to no marker when the model has none.
    const Case cases[] = {
        {"iPhone 14", "nan|3", ui::Point{137, 11}},
        {"iPhone 14", "12|", ui::Point{137, 11}},
        {"iPhone 14", "5000|-3000", ui::Point{137, 11}},
        {"iPhone 15", "5000|-3000", std::nullopt},
        {"iPhone 15", "100|200", ui::Point{100, 200}},
        {"iPhone SE", "160|-70", ui::Point{160, -70}},  // on the bezel, next to the built-in position
    };
    // The main screen is shown once, and each case only switches the model and the stored string
    // before a redraw.
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.stored);
        useModel(c.model);
        foundation::UserDefaults::standard().setString(SettingsKey::cameraPosition, c.stored);
        positionChanged();
        // iPhone 15 has no built-in position, so the rejected string leaves nothing to show.
        if (!c.marker) {
            EXPECT_FALSE(marker());
            continue;
        }
        ASSERT_TRUE(marker());
        EXPECT_EQ(marker()->crosshairsCenter, *c.marker);
    }
    bool reported = false;
    // At least one rejected case must have logged the off-screen message.
    for (const auto& line : env.logLines()) reported = reported || line.find("lies off the screen; it is ignored") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace vantelo
