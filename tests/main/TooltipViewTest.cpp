/*
 * Tests for the tooltip bubble, which TooltipView::make builds around one content view, a tip
 * position and a frame. Calling display() draws the bubble as a white, shadowed shape layer placed
 * first among the tooltip's sublayers: a rounded rectangle plus a triangular tip. The tests check
 * that geometry for the middle and left positions, that the bubble is drawn only once, and that it
 * is drawn correctly while the tooltip is scaled down. They also load the text and diffuser
 * contents from their nibs and check the diffuser's localized texts. Its learn-more button must
 * give a haptic and then call the delegate, and the last test does this inside a screen shown in a
 * window.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/main/DiffuserTooltipView.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LoadFromNib.h"
#include "vantelo/main/TextTooltipView.h"
#include "vantelo/main/TooltipView.h"
#include "vantelo/main/TooltipViewDelegate.h"

namespace vantelo {
namespace {

// The tooltip's shape: the layer inserted under everything else.
std::shared_ptr<ui::ShapeLayer> bubbleLayer(TooltipView& tooltip) {
    // Takes only the front sublayer, because display() is expected to insert the bubble beneath
    // every other layer. Gives null when there are no sublayers or when the front one is not a
    // shape layer.
    const auto& sublayers = tooltip.layer().sublayers();
    if (sublayers.empty()) return nullptr;
    return std::dynamic_pointer_cast<ui::ShapeLayer>(sublayers.front());
}

// Builds the rounded rectangle with radius 10, then appends a closed triangle through the three
// tip points in the given order. Paths are compared for equality, so the order of the points
// matters.
ui::BezierPath expectedShape(ui::Rect roundRect, std::vector<ui::Point> tip) {
    auto path = ui::BezierPath::roundedRect(roundRect, 10);
    ui::BezierPath triangle;
    triangle.moveTo(tip[0]);
    triangle.addLineTo(tip[1]);
    triangle.addLineTo(tip[2]);
    triangle.close();
    path.appendPath(triangle);
    return path;
}

// A screen that shows the diffuser tooltip over its view and counts the taps it is told of.
class TooltipScreen : public ui::ViewController, public TooltipViewDelegate {
public:
    // Counts the delegate callbacks, so the window test can check that a real tap reached this
    // screen exactly once.
    void tooltipPrimaryButtonTapped() override { ++primaryButtonTaps; }

    void showDiffuserTooltip() {
        auto content = loadFromNib<DiffuserTooltipView>();
        // shared_from_this needs the screen to be held by a shared_ptr, as Storyboard::instantiate
        // provides; the cast then gives the delegate side of the same object.
        content->tooltipViewDelegate = std::dynamic_pointer_cast<TooltipViewDelegate>(shared_from_this());
        diffuserTooltip = content;
        // The 274 by 120 size matches the middle case below, so the drawn path can be compared
        // with the same expected shape.
        tooltip = TooltipView::make(content, ToolTipPosition::middle, {50, 400, 274, 120});
        // Shown as the main screen does: from a hundredth of its size back to full size.
        tooltip->setTransform(ui::AffineTransform::scale(0.01, 0.01));
        view()->addSubview(tooltip);
        // The 0.1 s ease-out back to identity is why the window test advances the clock by exactly
        // 0.1 before it reads the tooltip.
        ui::View::animate(0.1, 0, ui::AnimationOptions::curveEaseOut,
                          [tooltip = tooltip] { tooltip->setTransform(ui::AffineTransform::identity()); });
    }

    int primaryButtonTaps = 0;
    std::shared_ptr<TooltipView> tooltip;
    std::shared_ptr<DiffuserTooltipView> diffuserTooltip;
};

class TooltipViewTest : public ::testing::Test {
protected:
    void SetUp() override { registerInterfaceFiles(); }

    test::TestEnvironment environment;
};

// The middle case works like this. Twelve points of the height are kept for the tip, so 120 − 12 =
// 108. The tip's base runs from 137 − 12 = 125 to 137 + 12 = 149 around the centre 274 / 2 = 137,
// and its point sits at y = 120. In the left case the height is also cut by 12, giving 48; the
// base spans y 12 to 36 around 24, and the point lies outside the bounds at x = −12.
TEST_F(TooltipViewTest, TheBubbleLeavesRoomForTheTipAndTheTipPointsWhereItsPositionSays) {
    struct Case {
        ToolTipPosition position;
        ui::Rect frame;
        ui::Rect roundRect;
        std::vector<ui::Point> tip;
    };
    const std::vector<Case> cases = {
        {ToolTipPosition::middle, {10, 20, 274, 120}, {0, 0, 274, 108}, {{125, 108}, {149, 108}, {137, 120}}},
        {ToolTipPosition::left, {10, 20, 200, 60}, {0, 0, 200, 48}, {{0, 12}, {0, 36}, {-12, 24}}},
    };
    for (const auto& c : cases) {
        auto tooltip = TooltipView::make(std::make_shared<ui::View>(), c.position, c.frame);
        // Before display() the tooltip is hidden and roundRect is empty; display() is what sets
        // both of them.
        EXPECT_FALSE(tooltip->isVisible());
        EXPECT_FALSE(tooltip->roundRect());
        EXPECT_EQ(tooltip->tipPosition(), c.position);

        tooltip->display();
        EXPECT_TRUE(tooltip->isVisible());
        EXPECT_EQ(tooltip->roundRect(), c.roundRect);
        auto shape = bubbleLayer(*tooltip);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->path(), expectedShape(c.roundRect, c.tip));
        EXPECT_EQ(shape->fillColor(), ui::Color::whiteColor());
        EXPECT_EQ(shape->shadowColor(), ui::Color::blackColor());
        EXPECT_EQ(shape->shadowOffset(), (ui::Size{0, 2}));
        EXPECT_EQ(shape->shadowRadius(), 9);
        EXPECT_EQ(shape->shadowOpacity(), 0.2);
        // The left tip lies outside the bounds: the tooltip must not clip it away.
        EXPECT_FALSE(tooltip->clipsToBounds());
    }
}

TEST_F(TooltipViewTest, TheContentViewIsTheOnlySubviewAndFillsTheTooltip) {
    auto content = std::make_shared<ui::View>();
    auto tooltip = TooltipView::make(content, ToolTipPosition::middle, {30, 40, 274, 120});
    // The frame's origin (30, 40) does not affect the content, which after layout covers the
    // bounds starting at (0, 0).
    ASSERT_EQ(tooltip->subviews().size(), 1u);
    EXPECT_EQ(tooltip->subviews()[0], content);
    tooltip->layoutIfNeeded();
    EXPECT_EQ(content->frame(), (ui::Rect{0, 0, 274, 120}));

    // Drawn under the content, even when the content has layers of its own.
    tooltip->layer().addSublayer(std::make_shared<ui::Layer>());
    tooltip->display();
    EXPECT_TRUE(bubbleLayer(*tooltip));
    EXPECT_EQ(tooltip->layer().sublayers().size(), 2u);
}

TEST_F(TooltipViewTest, TheBubbleIsDrawnOnceAndKeepsItsShapeAfterAResize) {
    auto tooltip = TooltipView::make(std::make_shared<ui::View>(), ToolTipPosition::middle, {0, 0, 274, 120});
    tooltip->display();
    // The layer object and its path are kept, so that the second display() can be shown to reuse
    // them and not redraw.
    auto shape = bubbleLayer(*tooltip);
    auto path = shape->path();

    tooltip->setFrame({0, 0, 400, 200});
    tooltip->display();
    // After the resize to 400 by 200 there is still one layer, with the same path, and roundRect
    // still reflects the first frame's 274 by 108. The bubble is not recomputed on a later
    // display() call.
    EXPECT_EQ(tooltip->layer().sublayers().size(), 1u);
    EXPECT_EQ(bubbleLayer(*tooltip), shape);
    EXPECT_EQ(shape->path(), path);
    EXPECT_EQ(tooltip->roundRect(), (ui::Rect{0, 0, 274, 108}));
}

// Presenters show a tooltip at a hundredth of its size and animate it to full size; if it is
// drawn before the transform is back, the tip must still sit under the bubble's centre.
TEST_F(TooltipViewTest, TheTipIsCentredEvenWhenTheTooltipIsDrawnWhileScaledDown) {
    auto tooltip = TooltipView::make(std::make_shared<ui::View>(), ToolTipPosition::middle, {50, 400, 274, 120});
    // At a scale of 0.01 the transformed frame would be about 2.74 by 1.2. The expected 274 by 108
    // shows that the shape is computed from the untransformed size.
    tooltip->setTransform(ui::AffineTransform::scale(0.01, 0.01));
    tooltip->display();
    EXPECT_EQ(tooltip->roundRect(), (ui::Rect{0, 0, 274, 108}));
    EXPECT_EQ(bubbleLayer(*tooltip)->path(), expectedShape({0, 0, 274, 108}, {{125, 108}, {149, 108}, {137, 120}}));
}

TEST_F(TooltipViewTest, TheNibsGiveTheirViewsWithConnectedOutlets) {
    auto text = loadFromNib<TextTooltipView>();
    ASSERT_TRUE(text);
    // The outlet wrapper reports whether the nib connected it; the descendant checks confirm that
    // the labels and button sit inside the loaded view.
    EXPECT_TRUE(text->textLabel.isConnected());
    EXPECT_TRUE(text->textLabel->isDescendant(*text));

    auto diffuser = loadFromNib<DiffuserTooltipView>();
    ASSERT_TRUE(diffuser);
    EXPECT_TRUE(diffuser->titleLabel->isDescendant(*diffuser));
    EXPECT_TRUE(diffuser->primaryButton->isDescendant(*diffuser));
}

// Text tooltips are made the label's width plus 32 points wide and 60 high: the text must fit the
// bubble and stay clear of the tip.
TEST_F(TooltipViewTest, ATextTooltipKeepsItsTextInsideTheBubble) {
    auto content = loadFromNib<TextTooltipView>();
    content->textLabel->setText("Tap to activate");
    const double width = content->textLabel->intrinsicContentSize().width;
    // Thirty-two points of width are added around the label's intrinsic width; with a height of
    // 60, the bubble is 60 − 12 = 48 high.
    auto tooltip = TooltipView::make(content, ToolTipPosition::middle, {0, 0, width + 32, 60});
    tooltip->layoutIfNeeded();
    tooltip->display();
    // The label's window frame is compared with roundRect, which is in the tooltip's own
    // coordinates. The two only match because the tooltip sits at (0, 0).
    const auto label = content->textLabel->frameInWindow();
    const auto bubble = *tooltip->roundRect();
    EXPECT_EQ(label.width(), width);
    EXPECT_GE(label.minX(), bubble.minX());
    EXPECT_LE(label.maxX(), bubble.maxX());
    EXPECT_LE(label.maxY(), bubble.maxY());
}

TEST_F(TooltipViewTest, TheDiffuserTooltipFillsItsTextsEachTimeItMoves) {
    auto content = loadFromNib<DiffuserTooltipView>();
    const std::string title = foundation::localized("main.diffuser.tooltip.title");
    const std::string learnMore = foundation::localized("generic.learn_more.button");
    // Each assertion checks that the key resolves to real text and not to the key itself, so the
    // equality checks that follow compare actual strings.
    ASSERT_NE(title, "main.diffuser.tooltip.title");
    ASSERT_NE(learnMore, "generic.learn_more.button");

    // The texts are already set right after make, before any display() or layout pass.
    auto tooltip = TooltipView::make(content, ToolTipPosition::middle, {0, 0, 274, 120});
    EXPECT_EQ(content->titleLabel->text(), title);
    EXPECT_EQ(content->primaryButton->title(ui::ControlState::normal), learnMore);
    // The title is spaced again, as every title set in code is; without that the spaced empty
    // title the nib loaded with would hide it.
    const auto spaced = content->primaryButton->attributedTitle(ui::ControlState::normal);
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->string(), learnMore);
    // The kern of 1 is checked on the first run of the attributed title.
    EXPECT_EQ(spaced->runs().at(0).attributes.kern, 1);
    EXPECT_EQ(content->primaryButton->displayedTitle(), learnMore);

    content->titleLabel->setText("stale");
    content->primaryButton->setTitle("stale", ui::ControlState::normal);
    // Removing the content from its superview counts as a move, and it overwrites both "stale"
    // values with the localized texts again.
    content->removeFromSuperview();
    EXPECT_EQ(content->titleLabel->text(), title);
    EXPECT_EQ(content->primaryButton->title(ui::ControlState::normal), learnMore);
    EXPECT_EQ(content->primaryButton->displayedTitle(), learnMore);
}

TEST_F(TooltipViewTest, LearnMoreGivesAMediumImpactThenTellsTheDelegateOnce) {
    struct Delegate : TooltipViewDelegate {
        void tooltipPrimaryButtonTapped() override {
            // The impact count is read inside the callback, so a value of 1 proves that the haptic
            // fired before the delegate was told.
            impactsBefore = ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium);
            ++taps;
        }
        int taps = 0;
        std::size_t impactsBefore = 0;
    };
    auto delegate = std::make_shared<Delegate>();
    auto content = loadFromNib<DiffuserTooltipView>();
    content->tooltipViewDelegate = delegate;

    // sendActions fires the button's action directly, without going through the window's hit
    // testing.
    content->primaryButton->sendActions(ui::ControlEvents::touchUpInside);
    EXPECT_EQ(delegate->taps, 1);
    EXPECT_EQ(delegate->impactsBefore, 1u);
    // Exactly one haptic event in total: no second feedback of any style comes with the tap.
    EXPECT_EQ(ui::HapticRecorder::shared().events().size(), 1u);
}

// Every presenter sets the delegate; a tap without one must not bring the app down.
TEST_F(TooltipViewTest, LearnMoreWithoutADelegateIsLoggedNotACrash) {
    auto content = loadFromNib<DiffuserTooltipView>();
    // No delegate is set; the tap still gives one medium impact and writes the warning to the log
    // instead of calling anything.
    content->primaryButton->sendActions(ui::ControlEvents::touchUpInside);
    EXPECT_EQ(ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium), 1u);
    EXPECT_TRUE(environment.logged("⚠️ DiffuserTooltipView: learn more tapped without a delegate"));
}

TEST_F(TooltipViewTest, ATooltipOverAScreenIsReadAndItsButtonReachesTheScreen) {
    ui::Storyboard::registerScene<TooltipScreen>("Test", "TooltipScreen", [](TooltipScreen&) {
        // The scene's root view is 375 by 667, which leaves room for the tooltip frame set in
        // showDiffuserTooltip.
        return std::make_shared<ui::View>(ui::Rect{0, 0, 375, 667});
    });
    auto screen = ui::Storyboard::named("Test")->instantiate<TooltipScreen>("TooltipScreen");
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    environment.drain();

    screen->showDiffuserTooltip();
    // The first advance finishes the 0.1 s grow animation; the drain then runs the pending work,
    // including the display pass that draws the bubble.
    environment.advanceBy(0.1);
    environment.drain();

    // The snapshot lists only the diffuser's title label and button under the screen, with their
    // localized texts; the tooltip and its content views add no lines of their own.
    EXPECT_EQ(ui::textSnapshot(*window), "[TooltipScreen]\n"
                                         "  label titleLabel: " + foundation::localized("main.diffuser.tooltip.title") +
                                             "\n"
                                             "  button primaryButton: " +
                                             foundation::localized("generic.learn_more.button") + "\n");
    // Drawn by the window's display pass, with the tip under the bubble's centre.
    EXPECT_TRUE(screen->tooltip->isVisible());
    EXPECT_EQ(bubbleLayer(*screen->tooltip)->path(),
              expectedShape({0, 0, 274, 108}, {{125, 108}, {149, 108}, {137, 120}}));

    // This tap goes through the window, down to the button inside the tooltip inside the screen,
    // unlike sendActions above.
    EXPECT_TRUE(window->tap(*screen->diffuserTooltip->primaryButton));
    EXPECT_EQ(screen->primaryButtonTaps, 1);
    EXPECT_EQ(ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium), 1u);
}

}  // namespace
}  // namespace vantelo
