/*
 * Checks how the main screen converts points between its fixed coordinate space, which keeps the
 * portrait display, and its coordinate space, which follows the interface orientation. The screen
 * is a shared singleton, so the fixture resets it before and after every test. The two helpers
 * convert in each direction, and convertFrom is checked against them as the same mapping called
 * from the other space. Bounds, scale and native bounds are checked as well, including sizes taken
 * from a device model and values that must be ignored.
 */
#include "platform/ui/CoordinateSpace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/device/ModelCatalogue.h"
#include "platform/ui/Screen.h"
#include "tests/support/TestEnvironment.h"

namespace {

using ui::InterfaceOrientation;
using ui::Point;
using ui::Rect;
using ui::Screen;

const InterfaceOrientation allOrientations[] = {
    InterfaceOrientation::portrait,
    InterfaceOrientation::portraitUpsideDown,
    InterfaceOrientation::landscapeLeft,
    InterfaceOrientation::landscapeRight,
};

class CoordinateSpaceTest : public ::testing::Test {
protected:
    vantelo::test::TestEnvironment environment;

    // Screen::main is shared by every test, so the orientation and size one test sets are undone
    // both before and after it.
    void SetUp() override { screen.resetToDefault(); }
    void TearDown() override { screen.resetToDefault(); }

    Point toScreenSpace(Point fixedPoint) const {
        return screen.fixedCoordinateSpace().convert(fixedPoint, screen.coordinateSpace());
    }
    Point toFixedSpace(Point screenPoint) const {
        return screen.coordinateSpace().convert(screenPoint, screen.fixedCoordinateSpace());
    }

    Screen& screen = Screen::main();
};

TEST_F(CoordinateSpaceTest, DefaultScreenIsPortraitSoConversionIsTheIdentity) {
    EXPECT_EQ(screen.orientation(), InterfaceOrientation::portrait);
    EXPECT_EQ(screen.bounds(), (Rect{0, 0, 375, 667}));
    EXPECT_EQ(screen.scale(), 2);
    EXPECT_EQ(screen.nativeScale(), 2);
    EXPECT_EQ(toFixedSpace({187.5, 120}), (Point{187.5, 120}));
    EXPECT_EQ(toScreenSpace({187.5, 120}), (Point{187.5, 120}));
    // convertFrom, called on the target space with the source space as argument, must equal
    // convert called on the source.
    EXPECT_EQ(screen.coordinateSpace().convertFrom({187.5, 120}, screen.fixedCoordinateSpace()), (Point{187.5, 120}));
}

// Worked by hand for the 375 × 667 display: the point 120 pt below the top edge and centred
// across it, and a point near the top-left corner of the portrait display.
TEST_F(CoordinateSpaceTest, FixedPointsLandWhereTheRotatedInterfaceSeesThem) {
    struct Case {
        InterfaceOrientation orientation;
        Point fixed;
        Point inScreenSpace;
    };
    // With W = 375 and H = 667, upside down maps (x, y) to (W − x, H − y), landscapeLeft maps it
    // to (H − y, x) and landscapeRight to (y, W − x). For (10, 20) these give (365, 647), (647,
    // 10) and (20, 365).
    const Case cases[] = {
        {InterfaceOrientation::portrait, {187.5, 120}, {187.5, 120}},
        {InterfaceOrientation::portraitUpsideDown, {187.5, 120}, {187.5, 547}},
        {InterfaceOrientation::landscapeLeft, {187.5, 120}, {547, 187.5}},
        {InterfaceOrientation::landscapeRight, {187.5, 120}, {120, 187.5}},
        {InterfaceOrientation::portraitUpsideDown, {10, 20}, {365, 647}},
        // Home button on the left: the top edge of the device, with the camera, is on the right.
        {InterfaceOrientation::landscapeLeft, {10, 20}, {647, 10}},
        {InterfaceOrientation::landscapeRight, {10, 20}, {20, 365}},
        // The top-left corner of the device goes to the top-right corner, then the bottom-left.
        {InterfaceOrientation::landscapeLeft, {0, 0}, {667, 0}},
        {InterfaceOrientation::landscapeRight, {0, 0}, {0, 375}},
    };
    for (const Case& c : cases) {
        screen.setOrientation(c.orientation);
        EXPECT_EQ(toScreenSpace(c.fixed), c.inScreenSpace) << static_cast<int>(c.orientation);
        EXPECT_EQ(toFixedSpace(c.inScreenSpace), c.fixed) << static_cast<int>(c.orientation);
        EXPECT_EQ(screen.fixedCoordinateSpace().convertFrom(c.inScreenSpace, screen.coordinateSpace()), c.fixed);
    }
}

TEST_F(CoordinateSpaceTest, ConversionsRoundTripInEveryOrientation) {
    // Includes points outside the display, such as (−12.25, 700.5), since the round trip must hold
    // for any point and not only those within the bounds. Quarters and halves are exact in
    // doubles, so EXPECT_EQ is sound.
    const std::vector<Point> points = {{187.5, 120}, {0, 0}, {375, 667}, {-12.25, 700.5}, {240, 29}};
    for (InterfaceOrientation orientation : allOrientations) {
        screen.setOrientation(orientation);
        for (const Point& p : points) {
            EXPECT_EQ(toFixedSpace(toScreenSpace(p)), p) << static_cast<int>(orientation);
            EXPECT_EQ(toScreenSpace(toFixedSpace(p)), p) << static_cast<int>(orientation);
            EXPECT_EQ(screen.coordinateSpace().convertFrom(p, screen.fixedCoordinateSpace()), toScreenSpace(p));
        }
    }
}

TEST_F(CoordinateSpaceTest, FixedDisplayCornersBecomeTheCornersOfTheRotatedBounds) {
    for (InterfaceOrientation orientation : allOrientations) {
        screen.setOrientation(orientation);
        const Rect bounds = screen.bounds();
        // Opposite fixed corners land on opposite corners of the rotated bounds, in whichever
        // order the rotation gives, hence the min and max.
        const Point a = toScreenSpace({0, 0});
        const Point b = toScreenSpace({375, 667});
        EXPECT_EQ(std::min(a.x, b.x), bounds.minX());
        EXPECT_EQ(std::max(a.x, b.x), bounds.maxX());
        EXPECT_EQ(std::min(a.y, b.y), bounds.minY());
        EXPECT_EQ(std::max(a.y, b.y), bounds.maxY());
        EXPECT_EQ(screen.fixedCoordinateSpace().bounds(), (Rect{0, 0, 375, 667}));
        EXPECT_EQ(screen.coordinateSpace().bounds(), bounds);
    }
}

TEST_F(CoordinateSpaceTest, RotatingKeepsAPointOverTheSameSpotOfTheDisplay) {
    // What the crosshairs do: remember the spot in the fixed space, rotate, convert back.
    const Point crosshairs{240, 29};
    // Portrait conversion is the identity, so the spot is (240, 29). landscapeLeft gives (667 −
    // 29, 240) = (638, 240), and landscapeRight gives (29, 375 − 240) = (29, 135).
    const Point spot = toFixedSpace(crosshairs);
    screen.setOrientation(InterfaceOrientation::landscapeLeft);
    EXPECT_EQ(toScreenSpace(spot), (Point{638, 240}));
    screen.setOrientation(InterfaceOrientation::landscapeRight);
    EXPECT_EQ(toScreenSpace(spot), (Point{29, 135}));
}

TEST_F(CoordinateSpaceTest, LandscapeBoundsAreSwappedAndSetInTheCurrentOrientation) {
    // Bounds set in portrait are the portrait size, and rotating swaps width and height. (195,
    // 100) goes to (844 − 100, 195) = (744, 195).
    screen.setBounds(Rect{0, 0, 390, 844});
    screen.setOrientation(InterfaceOrientation::landscapeLeft);
    EXPECT_EQ(screen.bounds(), (Rect{0, 0, 844, 390}));
    EXPECT_EQ(screen.fixedCoordinateSpace().bounds(), (Rect{0, 0, 390, 844}));
    EXPECT_EQ(toScreenSpace({195, 100}), (Point{744, 195}));

    // Set while in landscape: the same display seen the other way round.
    screen.setBounds(Rect{0, 0, 926, 428});
    // Set in landscape, 926 × 428 is the rotated view, so the fixed space holds 428 × 926.
    EXPECT_EQ(screen.fixedCoordinateSpace().bounds(), (Rect{0, 0, 428, 926}));
    screen.setOrientation(InterfaceOrientation::portrait);
    EXPECT_EQ(screen.bounds(), (Rect{0, 0, 428, 926}));
}

TEST_F(CoordinateSpaceTest, NativeBoundsArePortraitPixels) {
    screen.setBounds(Rect{0, 0, 390, 844});
    screen.setScale(3);
    screen.setNativeScale(3);
    screen.setOrientation(InterfaceOrientation::landscapeRight);
    // Native bounds stay in portrait pixels whatever the orientation: 390 × 3 = 1170 and 844 × 3 =
    // 2532.
    EXPECT_EQ(screen.nativeBounds(), (Rect{0, 0, 1170, 2532}));
}

TEST_F(CoordinateSpaceTest, AModelsDisplayGivesItsPointsScalesAndPanelPixels) {
    auto& catalogue = device::ModelCatalogue::shared();
    screen.setOrientation(InterfaceOrientation::landscapeLeft);
    // The model's display data sets bounds in the current landscape orientation, a scale of 3, a
    // native scale of 2.88 and the panel's own pixel size; 812 × 2.88 would give 2338.56 rows, not
    // 2340.
    ASSERT_TRUE(screen.setDisplayOf(*catalogue.byDisplayName("iPhone 13 mini")));
    EXPECT_EQ(screen.bounds(), (Rect{0, 0, 812, 375})) << "in the orientation of the moment";
    EXPECT_EQ(screen.fixedCoordinateSpace().bounds(), (Rect{0, 0, 375, 812}));
    EXPECT_EQ(screen.scale(), 3);
    EXPECT_EQ(screen.nativeScale(), 2.88);
    EXPECT_EQ(screen.nativeBounds(), (Rect{0, 0, 1080, 2340})) << "the panel's own rows, not 812 × 2.88";

    // Without display data the screen stays as it is; a size set by hand is its own display.
    for (const auto& model : {device::ModelCatalogue::unrecognised("iPhone99,1"), *catalogue.byDisplayName("HomePod")}) {
        EXPECT_FALSE(screen.setDisplayOf(model)) << model.description();
        EXPECT_EQ(screen.nativeBounds(), (Rect{0, 0, 1080, 2340}));
    }
    screen.setBounds(Rect{0, 0, 844, 390});
    // A size set by hand has no panel data, so the native bounds become the portrait size times
    // the native scale still in force, 2.88.
    EXPECT_EQ(screen.nativeBounds(), (Rect{0, 0, 390 * 2.88, 844 * 2.88}));
    ASSERT_TRUE(screen.setDisplayOf(*catalogue.byDisplayName("iPhone 14")));
    // Reset drops the model's display too: 375 × 2 and 667 × 2 give 750 × 1334.
    screen.resetToDefault();
    EXPECT_EQ(screen.nativeBounds(), (Rect{0, 0, 750, 1334}));
}

TEST_F(CoordinateSpaceTest, MeaninglessScreenValuesAreIgnored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    screen.setScale(3);
    screen.setNativeScale(2.88);
    // Zero, negative, NaN and infinite values are each tried as scale, native scale and width, and
    // none may replace the values set above.
    for (double value : {0.0, -1.0, nan, infinity}) {
        screen.setScale(value);
        screen.setNativeScale(value);
        screen.setBounds(Rect{0, 0, value, 500});
    }
    // A negative height is refused as well, so the bounds stay at the default from SetUp.
    screen.setBounds(Rect{0, 0, 500, -1});
    EXPECT_EQ(screen.scale(), 3);
    EXPECT_EQ(screen.nativeScale(), 2.88);
    EXPECT_EQ(screen.bounds(), (Rect{0, 0, 375, 667}));
}

TEST_F(CoordinateSpaceTest, ResetRestoresThePortraitDefault) {
    screen.setBounds(Rect{0, 0, 1024, 1366});
    screen.setScale(3);
    screen.setNativeScale(2.88);
    screen.setOrientation(InterfaceOrientation::portraitUpsideDown);
    screen.resetToDefault();
    EXPECT_EQ(screen.orientation(), InterfaceOrientation::portrait);
    EXPECT_EQ(screen.bounds(), (Rect{0, 0, 375, 667}));
    EXPECT_EQ(screen.scale(), 2);
    EXPECT_EQ(screen.nativeScale(), 2);
    EXPECT_EQ(toScreenSpace({10, 20}), (Point{10, 20}));
}

}  // namespace
