/*
 * Checks the geometry value types: rectangle edges and containment, insets for each side, and
 * affine transforms composed, inverted and applied to points and sizes. Most expected values
 * involve no rounding, so EXPECT_EQ is used, and EXPECT_NEAR is kept for results that go through
 * trigonometry.
 */
#include "platform/ui/Geometry.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using ui::AffineTransform;
using ui::EdgeInsets;
using ui::Point;
using ui::Rect;
using ui::Size;

TEST(GeometryTest, RectEdgesHoldForNegativeSizes) {
    struct Case {
        Rect rect;
        double minX, midX, maxX, minY, midY, maxY, width, height;
    };
    // For {10, 20, −30, −40} the origin is the maximum corner: minX = 10 − 30 = −20, midX is −5,
    // minY is −20 and midY is 0, while width and height come back positive.
    const Case cases[] = {
        {Rect{10, 20, 30, 40}, 10, 25, 40, 20, 40, 60, 30, 40},
        {Rect{10, 20, -30, -40}, -20, -5, 10, -20, 0, 20, 30, 40},
        {Rect{}, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rect.minX(), c.minX);
        EXPECT_EQ(c.rect.midX(), c.midX);
        EXPECT_EQ(c.rect.maxX(), c.maxX);
        EXPECT_EQ(c.rect.minY(), c.minY);
        EXPECT_EQ(c.rect.midY(), c.midY);
        EXPECT_EQ(c.rect.maxY(), c.maxY);
        EXPECT_EQ(c.rect.width(), c.width);
        EXPECT_EQ(c.rect.height(), c.height);
    }
}

TEST(GeometryTest, RectContainsItsMinimumEdgesButNotItsMaximumEdges) {
    const Rect rect{0, 0, 375, 667};
    EXPECT_TRUE(rect.contains({0, 0}));
    EXPECT_TRUE(rect.contains({374.9, 666.9}));
    // The maximum edges at x 375 and y 667 count as outside, so rectangles that touch share no
    // point.
    EXPECT_FALSE(rect.contains({375, 10}));
    EXPECT_FALSE(rect.contains({10, 667}));
    EXPECT_FALSE(rect.contains({-0.1, 10}));
    EXPECT_EQ(rect.center(), (Point{187.5, 333.5}));
}

TEST(GeometryTest, InsetShrinksEachSideByItsOwnInset) {
    // The insets are top, left, bottom, right: the width is 375 − 10 − 20 = 345 and the height 667
    // − 44 − 34 = 589.
    const Rect inset = Rect{0, 0, 375, 667}.inset(EdgeInsets{44, 10, 34, 20});
    EXPECT_EQ(inset, (Rect{10, 44, 345, 589}));
    EXPECT_NE(inset, (Rect{10, 44, 345, 590}));
}

TEST(GeometryTest, ConcatenationAppliesTheReceiverFirst) {
    const AffineTransform scale = AffineTransform::scale(2, 3);
    const AffineTransform move = AffineTransform::translation(10, 20);
    const Point p{1, 1};
    // Scale first, then move: (1, 1) → (2, 3) → (12, 23). In the other order, (1, 1) → (11, 21) →
    // (22, 63).
    EXPECT_EQ(scale.concatenating(move).apply(p), (Point{12, 23}));
    EXPECT_EQ(move.concatenating(scale).apply(p), (Point{22, 63}));
    EXPECT_EQ(AffineTransform::identity().concatenating(move), move);
    EXPECT_TRUE(AffineTransform::identity().isIdentity());
    EXPECT_FALSE(move.isIdentity());
}

TEST(GeometryTest, QuarterTurnTakesTheXAxisOntoTheYAxis) {
    const Point turned = AffineTransform::rotation(std::numbers::pi / 2).apply(Point{2, 0});
    // cos(π/2) is not exactly zero in doubles, so x is only near 0.
    EXPECT_NEAR(turned.x, 0, 1e-15);
    EXPECT_DOUBLE_EQ(turned.y, 2);
}

TEST(GeometryTest, InverseUndoesTheTransform) {
    const AffineTransform t = AffineTransform::scale(2, 4)
                                  .concatenating(AffineTransform::rotation(0.3))
                                  .concatenating(AffineTransform::translation(-7, 5));
    const Point p{12.5, -3.25};
    const Point back = t.inverted().apply(t.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);

    const AffineTransform exact = AffineTransform::scale(2, 4).concatenating(AffineTransform::translation(-7, 5));
    // Undo the move, then the scale: (18 + 7, 92 − 5) = (25, 87), which halved and quartered gives
    // (12.5, 21.75).
    EXPECT_EQ(exact.inverted().apply(Point{18, 92}), (Point{12.5, 21.75}));
    EXPECT_TRUE(exact.concatenating(exact.inverted()).isIdentity());
}

TEST(GeometryTest, SingularTransformIsReturnedUninverted) {
    const AffineTransform flat = AffineTransform::scale(0, 1);
    // A zero scale has no inverse, and inverted hands the transform back unchanged.
    EXPECT_EQ(flat.inverted(), flat);
}

TEST(GeometryTest, TransformAppliesToSizesWithoutTranslation) {
    const AffineTransform t = AffineTransform::scale(2, 3).concatenating(AffineTransform::translation(100, 100));
    // Sizes take only the linear part, so (10, 20) scales to (20, 60) and the translation by 100,
    // 100 is ignored.
    EXPECT_EQ(t.apply(Size{10, 20}), (Size{20, 60}));
}

}  // namespace
