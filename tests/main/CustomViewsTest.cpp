/*
 * Tests the app's custom views by building each one directly or through a registered nib, driving
 * it with display, taps or setters, and checking what it drew or reported. Each test runs inside a
 * TestEnvironment owned by the fixture, after SetUp has installed the interface extensions.
 * Drawing checks read the operations recorded by the view's last display. The check box test also
 * counts selection haptics through the shared recorder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/main/CheckBox.h"
#include "vantelo/main/CornerRect.h"
#include "vantelo/main/EdgeInsetLabel.h"
#include "vantelo/main/GradientView.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/VerticalAlignedLabel.h"

namespace vantelo {
namespace {

using ui::PathElement;
using ui::Point;
using ui::Rect;

class CustomViewsTest : public ::testing::Test {
protected:
    // Runs before each test body, so every view built in these tests sees the installed
    // extensions.
    void SetUp() override { installInterfaceExtensions(); }
    test::TestEnvironment env;
};

// The rectangle the label's text was drawn into.
Rect drawnTextRect(ui::View& view) {
    // Displays first so that lastDrawing holds a fresh recording, and the first text operation
    // wins. If there is none, the test fails and an empty rectangle is returned, so later
    // comparisons fail instead of crashing.
    view.display();
    for (const auto& operation : view.lastDrawing()->operations()) {
        if (operation.kind == ui::DrawOperation::Kind::text) return operation.rect;
    }
    ADD_FAILURE() << "no text drawn";
    return {};
}

TEST_F(CustomViewsTest, EdgeInsetLabelsShrinkTheirTextRectangleAndGrowItBack) {
    auto label = std::make_shared<EdgeInsetLabel>(Rect{0, 0, 200, 60});
    label->setText("1234");
    const double textWidth = std::ceil(ui::Label::textWidth("1234", label->font(), 0));
    label->setTopTextInset(4);
    label->setLeftTextInset(8);
    label->setBottomTextInset(6);
    label->setRightTextInset(10);
    EXPECT_EQ(label->textInsets(), (ui::EdgeInsets{4, 8, 6, 10}));
    // Worked case: the 200 by 60 bounds minus left 8 and right 10 leave width 182, and minus top 4
    // and bottom 6 leave height 50. The text is drawn from origin (8, 4).
    EXPECT_EQ(drawnTextRect(*label), (Rect{8, 4, 182, 50}));
    // The text's own size (21 points high) and the insets around it.
    EXPECT_EQ(label->textRect(label->bounds(), 1), (Rect{0, 0, textWidth + 18, 31}));
    // intrinsicContentSize reports the same padded size as textRect.
    EXPECT_EQ(label->intrinsicContentSize(), (ui::Size{textWidth + 18, 31}));
}

TEST_F(CustomViewsTest, VerticalAlignedLabelsDrawAtTheTopOrBottom) {
    struct Case {
        ui::ContentMode mode;
        Rect drawn;
    };
    // Top keeps the 21-point line at y 0, bottom puts it at 100 - 21 = 79, and center keeps the
    // full 100-point bounds.
    for (const auto& c : {Case{ui::ContentMode::top, {0, 0, 200, 21}}, Case{ui::ContentMode::bottom, {0, 79, 200, 21}},
                          Case{ui::ContentMode::center, {0, 0, 200, 100}}}) {
        auto label = std::make_shared<VerticalAlignedLabel>(Rect{0, 0, 200, 100});
        label->setText("Lux");
        label->setContentMode(c.mode);
        // The mode is printed as an int, so a failing case shows which alignment broke.
        EXPECT_EQ(drawnTextRect(*label), c.drawn) << static_cast<int>(c.mode);
    }
}

TEST_F(CustomViewsTest, ACheckBoxTappedTwiceIsUncheckedAgainWithOneSelectionHapticPerTap) {
    // Registering a nib named Row lets the box come through Nib::instantiate, the way loaded
    // interfaces arrive, not through a plain constructor.
    ui::Nib::registerNib("Row", [] {
        return std::vector<std::shared_ptr<ui::View>>{std::make_shared<CheckBox>(Rect{10, 100, 44, 44})};
    });
    auto box = std::dynamic_pointer_cast<CheckBox>(ui::Nib::instantiate("Row").front());
    // Both images must exist after loading, and the normal-state image starts as the unchecked
    // one.
    ASSERT_NE(box->uncheckedImage(), nullptr);
    ASSERT_NE(box->checkedImage(), nullptr);
    EXPECT_EQ(box->image(ui::ControlState::normal), box->uncheckedImage());
    auto window = std::make_shared<ui::Window>();
    window->addSubview(box);
    // Each tap flips isChecked and swaps the normal-state image to match.
    window->tap(*box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->image(ui::ControlState::normal), box->checkedImage());
    window->tap(*box);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->image(ui::ControlState::normal), box->uncheckedImage());
    // The count reads the shared recorder, so it covers both taps made in this test.
    EXPECT_EQ(ui::HapticRecorder::shared().count(ui::HapticKind::selection), 2u);

    ui::Button other;
    // buttonClicked with some other button leaves the state alone but still emits one more
    // selection haptic, which takes the count to 3.
    box->buttonClicked(other);
    EXPECT_FALSE(box->isChecked()) << "only its own taps flip it";
    EXPECT_EQ(ui::HapticRecorder::shared().count(ui::HapticKind::selection), 3u);
}

TEST_F(CustomViewsTest, GradientViewsUpdateTheirLayerOnSetAndOnAppearanceChanges) {
    auto root = std::make_shared<ui::ViewController>();
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto gradient = std::make_shared<GradientView>(Rect{0, 0, 100, 100});
    root->view()->addSubview(gradient);
    // A new gradient starts with clear as its first colour.
    EXPECT_EQ(gradient->firstColor(), ui::Color::clearColor());
    const auto orange = ui::Color::named("color-orange");
    gradient->setFirstColor(orange);
    gradient->setSecondColor(ui::Color::blackColor());
    // The layer stores the named orange already resolved for the light style, and black as passed.
    EXPECT_EQ(gradient->gradientLayer().colors(),
              (std::vector<ui::Color>{orange.resolvedColor({ui::UserInterfaceStyle::light}), ui::Color::blackColor()}));
    // The gradient runs top to bottom along the horizontal middle, from (0.5, 0) to (0.5, 1).
    EXPECT_EQ(gradient->gradientLayer().startPoint(), (Point{0.5, 0}));
    EXPECT_EQ(gradient->gradientLayer().endPoint(), (Point{0.5, 1}));
    ui::Application::shared().setUserInterfaceStyle(ui::UserInterfaceStyle::dark);
    // After the app switches to dark, the layer's first colour is resolved again, and its light
    // component now equals orange's dark variant.
    EXPECT_EQ(gradient->gradientLayer().colors()[0].light(), orange.dark());
}

TEST_F(CustomViewsTest, CornerRectStrokesFourMarksReachingTwentyPointsFromEachCorner) {
    constexpr double pi = std::numbers::pi;
    auto marks = std::make_shared<CornerRect>(Rect{0, 0, 120, 80});
    // Until r is set, the rectangle is empty.
    EXPECT_EQ(marks->r(), (Rect{}));
    // r is inset from the 120 by 80 bounds, and the marks follow r, not the bounds.
    marks->setR({0, 0, 100, 60});
    marks->display();
    const auto& operations = marks->lastDrawing()->operations();
    // All four corner marks go into a single stroke of width 2 in system orange.
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0].kind, ui::DrawOperation::Kind::stroke);
    EXPECT_EQ(operations[0].lineWidth, 2);
    EXPECT_EQ(operations[0].color, ui::Color::systemOrangeColor().cgColor());

    auto move = [](double x, double y) {
        PathElement e;
        e.kind = PathElement::Kind::moveTo;
        e.point = {x, y};
        return e;
    };
    auto line = [](double x, double y) {
        PathElement e;
        e.kind = PathElement::Kind::lineTo;
        e.point = {x, y};
        return e;
    };
    // Every corner arc uses radius 6 and runs clockwise through a quarter turn.
    auto arc = [](double cx, double cy, double from, double to) {
        PathElement e;
        e.kind = PathElement::Kind::arc;
        e.center = {cx, cy};
        e.radius = 6;
        e.startAngle = from;
        e.endAngle = to;
        e.clockwise = true;
        return e;
    };
    // At each corner the path moves to the point 20 from the corner along one edge, draws a line
    // to where the 6-point arc begins, arcs round the corner, then draws a line out to 20 along
    // the other edge. For example, at the top right of the 100 by 60 r it goes from (80, 0) to
    // (94, 0), arcs about (94, 6) from 3π/2 to 0, and ends at (100, 20).
    const std::vector<PathElement> expected = {
        move(0, 20),   line(0, 6),    arc(6, 6, pi, 3 * pi / 2),       line(20, 0),
        move(80, 0),   line(94, 0),   arc(94, 6, 3 * pi / 2, 0),       line(100, 20),
        move(100, 40), line(100, 54), arc(94, 54, 0, pi / 2),          line(80, 60),
        move(20, 60),  line(6, 60),   arc(6, 54, pi / 2, pi),          line(0, 40),
    };
    EXPECT_EQ(operations[0].path.elements(), expected);
}

}  // namespace
}  // namespace vantelo
