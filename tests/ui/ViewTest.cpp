/*
 * Checks view geometry and hierarchy behaviour on views built directly with makeView, with no
 * window, except where a test needs one. Frames, point conversion and hit testing are checked
 * against transforms, bounds origins and visibility. Subview and arranged-subview lists are
 * checked for order and single membership. The layout checks cover autoresizing, constraints,
 * intrinsic size and stack views. One test goes through show() and the environment's drain to see
 * a layout pass reach the controller.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/StackView.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::Rect;
using ui::View;

std::shared_ptr<View> makeView(Rect frame) { return std::make_shared<View>(frame); }

class ViewTest : public UiTest {};

TEST_F(ViewTest, FrameIsTheBoundingBoxOfTheTransformedBoundsAboutTheCentre) {
    auto view = makeView({10, 20, 274, 120});
    EXPECT_EQ(view->center(), (ui::Point{147, 80}));
    view->setTransform(ui::AffineTransform::scale(0.01, 0.01));
    EXPECT_NEAR(view->frame().width(), 2.74, 1e-9);
    EXPECT_EQ(view->bounds(), (Rect{0, 0, 274, 120})) << "the transform leaves the bounds alone";
    view->setTransform(ui::AffineTransform::identity());
    EXPECT_EQ(view->frame(), (Rect{10, 20, 274, 120}));
}

// The scroller's bounds origin of y 50 shifts its content up. The child's origin (10, 60) lies 10
// below the scroller's top, which sits at y 100 in root, so the child's origin lands at (10, 110).
TEST_F(ViewTest, PointsConvertThroughBoundsOriginsAndTransforms) {
    auto root = makeView({0, 0, 400, 800});
    auto scroller = makeView({0, 100, 400, 400});
    scroller->setBounds({0, 50, 400, 400});  // scrolled down 50
    auto child = makeView({10, 60, 100, 100});
    root->addSubview(scroller);
    scroller->addSubview(child);
    EXPECT_EQ(child->convert(ui::Point{0, 0}, root.get()), (ui::Point{10, 110}));
    EXPECT_EQ(root->convert(ui::Point{10, 110}, child.get()), (ui::Point{0, 0}));
    // A scale of 2 about the child's centre leaves that centre in place. The bounds centre (50,
    // 50) maps to 10 + 50 = 60 and 110 + 50 = 160 in the top view's coordinates, which is what a
    // nullptr target gives here.
    child->setTransform(ui::AffineTransform::scale(2, 2));
    EXPECT_EQ(child->convert(ui::Point{50, 50}, nullptr), (ui::Point{60, 160})) << "the centre stays put";
    EXPECT_EQ(child->convertFrom(ui::Point{60, 160}, nullptr), (ui::Point{50, 50}));
}

TEST_F(ViewTest, HitTestingPassesOverHiddenTransparentAndInertViews) {
    struct Case {
        const char* name;
        std::function<void(View&)> change;
        bool coverTakesTouch;
    };
    // The alpha cases fix the cut-off: at 0.009 a view is passed over, while at 0.01 it still
    // takes the touch.
    const Case cases[] = {
        {"visible", [](View&) {}, true},
        {"hidden", [](View& v) { v.setHidden(true); }, false},
        {"alpha 0", [](View& v) { v.setAlpha(0); }, false},
        {"alpha 0.009", [](View& v) { v.setAlpha(0.009); }, false},
        {"alpha 0.01", [](View& v) { v.setAlpha(0.01); }, true},
        {"no interaction", [](View& v) { v.setUserInteractionEnabled(false); }, false},
    };
    for (const auto& c : cases) {
        // Fresh views are built for each case. The cover is added last, so it is frontmost and
        // gets the first chance at the point.
        auto root = makeView({0, 0, 100, 100});
        auto below = makeView({0, 0, 100, 100});
        auto cover = makeView({0, 0, 100, 100});
        root->addSubview(below);
        root->addSubview(cover);
        c.change(*cover);
        EXPECT_EQ(root->hitTest({50, 50}), c.coverTakesTouch ? cover : below) << c.name;
    }
    auto root = makeView({0, 0, 100, 100});
    auto label = std::make_shared<ui::Label>(Rect{0, 0, 100, 100});
    auto image = std::make_shared<ui::ImageView>(Rect{0, 0, 100, 100});
    root->addSubview(label);
    root->addSubview(image);
    EXPECT_EQ(root->hitTest({50, 50}), root) << "labels and image views take no touches by default";
    // The point lies outside root's bounds, so nothing is hit.
    EXPECT_EQ(root->hitTest({150, 50}), nullptr);
}

TEST_F(ViewTest, HierarchyMovesKeepOneSuperviewAndOrder) {
    auto a = makeView({});
    auto b = makeView({});
    auto x = makeView({});
    auto y = makeView({});
    a->addSubview(x);
    a->addSubview(y);
    // Inserting a view that is already a subview moves it to the index instead of adding it twice.
    a->insertSubview(y, 0);
    EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<View>>{y, x}));
    // Adding x to b takes it out of a, so a view has at most one superview.
    b->addSubview(x);
    EXPECT_EQ(a->subviews(), std::vector<std::shared_ptr<View>>{y});
    EXPECT_EQ(x->superview(), b);
    x->addSubview(b);  // a cycle is refused
    EXPECT_TRUE(x->subviews().empty());
    y->removeFromSuperview();
    EXPECT_EQ(y->superview(), nullptr);
    EXPECT_TRUE(a->subviews().empty());
}

TEST_F(ViewTest, BringingToFrontAndSendingToBackMoveExactlyThatView) {
    auto parent = makeView({});
    auto a = makeView({}), b = makeView({}), c = makeView({});
    for (const auto& child : {a, b, c}) parent->addSubview(child);
    parent->bringSubviewToFront(*a);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{b, c, a}));
    parent->sendSubviewToBack(*c);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{c, b, a}));
    parent->bringSubviewToFront(*a);  // already in front
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{c, b, a}));
}

TEST_F(ViewTest, AutoresizingFollowsTheSuperviewsSize) {
    auto root = makeView({0, 0, 100, 100});
    auto fill = makeView({0, 0, 100, 100});
    fill->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);
    auto pinnedRight = makeView({80, 0, 20, 20});
    pinnedRight->setAutoresizingMask(ui::AutoresizingMask::flexibleLeftMargin);
    root->addSubview(fill);
    root->addSubview(pinnedRight);
    root->setFrame({0, 0, 300, 50});
    EXPECT_EQ(fill->frame(), (Rect{0, 0, 300, 50}));
    EXPECT_EQ(pinnedRight->frame(), (Rect{280, 0, 20, 20}));
}

TEST_F(ViewTest, ConstraintsAreObjectsThatCanBeChangedRemovedAndAddedAgain) {
    auto root = makeView({0, 0, 375, 667});
    auto box = makeView({});
    box->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(box);
    // Turning off translatesAutoresizingMaskIntoConstraints lets the four constraints set the
    // frame. The `up` constraint is created here but stays inactive until it is added.
    auto top = box->topAnchor().constraintEqualTo(root->topAnchor(), 40);
    auto up = box->topAnchor().constraintEqualTo(root->topAnchor(), 10);
    ui::LayoutConstraint::activate({top, box->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 16),
                                    box->widthAnchor().constraintEqualToConstant(100),
                                    box->heightAnchor().constraintEqualToConstant(50)});
    // Activation installs the constraint on root, the view that holds both box and root's anchors.
    EXPECT_EQ(top->installedView(), root);
    root->layoutIfNeeded();
    EXPECT_EQ(box->frame(), (Rect{16, 40, 100, 50}));
    top->setConstant(60);
    // Changing a constant marks root for layout, and the next layoutIfNeeded applies the new value
    // of 60.
    EXPECT_TRUE(root->needsLayout());
    root->layoutIfNeeded();
    EXPECT_EQ(box->frame().minY(), 60);
    root->removeConstraint(top);
    root->addConstraint(up);
    root->layoutIfNeeded();
    EXPECT_EQ(box->frame().minY(), 10);
    // Removing `up` deactivates it, while `top` survives being removed and added again.
    root->removeConstraint(up);
    root->addConstraint(top);  // the screen kept it; it works again
    root->layoutIfNeeded();
    EXPECT_EQ(box->frame().minY(), 60);
    EXPECT_FALSE(up->isActive());
}

TEST_F(ViewTest, ConstraintsInsideAChildLayOutItsContentNotTheChild) {
    auto root = makeView({0, 0, 300, 200});
    auto content = std::make_shared<ui::View>();
    auto label = std::make_shared<ui::Label>();
    label->setText("1234");
    for (auto& v : {std::static_pointer_cast<ui::View>(content), std::static_pointer_cast<ui::View>(label)})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(content);
    content->addSubview(label);
    ui::LayoutConstraint::activate({content->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                    content->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
                                    content->topAnchor().constraintEqualTo(root->topAnchor()),
                                    content->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
                                    label->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 16),
                                    label->topAnchor().constraintEqualTo(content->topAnchor(), 8)});
    // Root's pass sizes content to fill it, and content's own pass places the label inside it, so
    // the test runs both.
    root->layoutIfNeeded();
    content->layoutIfNeeded();
    EXPECT_EQ(content->frame(), (Rect{0, 0, 300, 200}));
    EXPECT_EQ(label->frame().origin, (ui::Point{16, 8}));
}

TEST_F(ViewTest, CentringConstraintsUseTheIntrinsicSize) {
    auto root = makeView({0, 0, 300, 200});
    auto label = std::make_shared<ui::Label>();
    label->setText("12345678");  // 8 digits of the 17-point system font: 81 points wide
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(label);
    ui::LayoutConstraint::activate({label->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
                                    label->centerYAnchor().constraintEqualTo(root->centerYAnchor())});
    root->layoutIfNeeded();
    EXPECT_EQ(label->intrinsicContentSize(), (ui::Size{81, 21}));
    // Centring a label of intrinsic size 81 by 21 in a 300 by 200 root puts its centre at (150,
    // 100).
    EXPECT_EQ(label->center(), (ui::Point{150, 100}));
}

TEST_F(ViewTest, LayoutPassesRunOnTheMainQueueAndReachTheController) {
    auto screen = controller("Screen");
    auto window = show(screen);
    const int before = screen->layouts;
    // setNeedsLayout only schedules a pass, so the count is unchanged until the drain runs the
    // main queue. The drain then adds exactly one pass.
    screen->view()->setNeedsLayout();
    EXPECT_EQ(screen->layouts, before);
    env.drain();
    EXPECT_EQ(screen->layouts, before + 1);
}

TEST_F(ViewTest, SafeAreaInsetsAreTheWindowsWhereAViewOverlapsThem) {
    auto window = std::make_shared<ui::Window>();
    window->setSafeAreaInsets({47, 0, 34, 0});
    // full matches the window's bounds, so it gets the whole inset. middle starts at y 100, below
    // the 47-point top band, and the test expects no inset for it at all.
    auto full = makeView(window->bounds());
    auto middle = makeView({0, 100, 375, 100});
    window->addSubview(full);
    window->addSubview(middle);
    EXPECT_EQ(full->safeAreaInsets(), (ui::EdgeInsets{47, 0, 34, 0}));
    EXPECT_EQ(middle->safeAreaInsets(), (ui::EdgeInsets{}));
    EXPECT_EQ(makeView({})->safeAreaInsets(), (ui::EdgeInsets{})) << "outside a window";
}

TEST_F(ViewTest, SettingALabelsTextDropsTheAttributesOfItsAttributedText) {
    ui::Label label;
    ui::TextAttributes kerned;
    kerned.kern = 1;
    label.setAttributedText(ui::AttributedString("Hold", kerned));
    EXPECT_EQ(label.text(), "Hold");
    EXPECT_EQ(label.attributedText()->attributesAt(0).kern, 1);
    // setText replaces the attributed text with plain text, so the kern set before is dropped.
    // Passing nullopt clears the attributed text completely.
    label.setText("Release");
    EXPECT_FALSE(label.attributedText()->attributesAt(0).kern.has_value());
    label.setText(std::nullopt);
    EXPECT_FALSE(label.attributedText().has_value());
}

TEST_F(ViewTest, StackViewsArrangeInOrderAndMoveARearrangedViewToTheEnd) {
    auto stack = std::make_shared<ui::StackView>(Rect{0, 0, 200, 300});
    stack->setAxis(ui::StackView::Axis::vertical);
    stack->setSpacing(8);
    auto first = makeView({0, 0, 10, 20});
    auto second = makeView({0, 0, 10, 30});
    stack->addArrangedSubview(first);
    stack->addArrangedSubview(second);
    // Adding first a second time moves it to the end, after second.
    stack->addArrangedSubview(first);
    EXPECT_EQ(stack->arrangedSubviews(), (std::vector<std::shared_ptr<View>>{second, first}));
    stack->layoutIfNeeded();
    // The vertical stack stretches each view to its width of 200. Second takes heights 0 to 30,
    // and with spacing 8 first starts at 30 + 8 = 38.
    EXPECT_EQ(second->frame(), (Rect{0, 0, 200, 30}));
    EXPECT_EQ(first->frame(), (Rect{0, 38, 200, 20}));
    // Removing a view from its superview also drops it from the arranged list.
    first->removeFromSuperview();
    EXPECT_EQ(stack->arrangedSubviews(), std::vector<std::shared_ptr<View>>{second});
}

// A view passed as it stands in the list being changed (a reference into it) is the view moved,
// however the list shifts under the reference.
TEST_F(ViewTest, AViewGivenFromItsOwnListMovesWithoutChangingTheOthers) {
    using Views = std::vector<std::shared_ptr<View>>;
    // The same three views are reused in every case, and each fresh stack takes them over as they
    // are added. Their heights of 10, 20 and 30 make each position easy to see.
    auto first = makeView({0, 0, 10, 10});
    auto second = makeView({0, 0, 10, 20});
    auto third = makeView({0, 0, 10, 30});
    struct Case {
        const char* name;
        std::function<void(ui::StackView&)> change;
        std::vector<int> expected;  // of first, second, third
    };
    // Each change passes an element of arrangedSubviews() itself, which is the reference the
    // description above means.
    const Case cases[] = {
        {"first appended", [](ui::StackView& s) { s.addArrangedSubview(s.arrangedSubviews().front()); }, {1, 2, 0}},
        {"middle appended", [](ui::StackView& s) { s.addArrangedSubview(s.arrangedSubviews()[1]); }, {0, 2, 1}},
        {"last to the front", [](ui::StackView& s) { s.insertArrangedSubview(s.arrangedSubviews().back(), 0); }, {2, 0, 1}},
        {"first after the second", [](ui::StackView& s) { s.insertArrangedSubview(s.arrangedSubviews().front(), 1); }, {1, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stack = std::make_shared<ui::StackView>(Rect{0, 0, 100, 300});
        stack->setAxis(ui::StackView::Axis::vertical);
        for (const auto& view : {first, second, third}) stack->addArrangedSubview(view);
        c.change(*stack);
        const Views all{first, second, third};
        Views expected;
        // The expected indices pick from first, second and third. For example, {1, 2, 0} means
        // second, third, first.
        for (int i : c.expected) expected.push_back(all[static_cast<std::size_t>(i)]);
        EXPECT_EQ(stack->arrangedSubviews(), expected);
        EXPECT_EQ(stack->subviews().size(), 3u) << "each view once among the subviews";
        stack->layoutIfNeeded();
        // With no spacing set, each view starts where the one before it ended. For {1, 2, 0} the
        // tops are 0, 20 and 50.
        double top = 0;
        for (const auto& view : expected) {
            EXPECT_EQ(view->frame().minY(), top);
            top += view->frame().height();
        }
    }

    auto parent = makeView({0, 0, 100, 100});
    for (const auto& view : {first, second, third}) parent->addSubview(view);
    // Plain subviews behave the same way: adding or inserting a view from the list moves it
    // instead of duplicating it.
    parent->addSubview(parent->subviews().front());
    EXPECT_EQ(parent->subviews(), (Views{second, third, first}));
    parent->insertSubview(parent->subviews().back(), 0);
    EXPECT_EQ(parent->subviews(), (Views{first, second, third}));
}

TEST_F(ViewTest, LayersKeepSublayersInOrder) {
    auto view = makeView({0, 0, 10, 10});
    auto a = std::make_shared<ui::Layer>();
    auto b = std::make_shared<ui::Layer>();
    view->layer().addSublayer(a);
    // Inserting at index 0 places b before a, which was already present.
    view->layer().insertSublayer(b, 0);
    EXPECT_EQ(view->layer().sublayers(), (std::vector<std::shared_ptr<ui::Layer>>{b, a}));
    b->removeFromSuperlayer();
    EXPECT_EQ(view->layer().sublayers(), std::vector<std::shared_ptr<ui::Layer>>{a});
    // A sublayer's superlayer is the view's own layer, the same object that layerPointer returns.
    EXPECT_EQ(a->superlayer(), view->layerPointer());
}

}  // namespace
}  // namespace vantelo::test
