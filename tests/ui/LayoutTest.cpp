/*
 * Checks the constraint layout engine on views under a 300 by 600 root. It covers chains of
 * siblings placed in one pass whatever order they were added in, sizes taken from a label's text,
 * constraints held by a superview or a sibling, and cycles reported as an InterfaceError naming
 * the views in them. Each case builds views with constrainedView, activates constraints, calls
 * layoutIfNeeded and compares frames worked out by hand. The parameterized pass cases use a shown
 * root and View's global pass counter to check that a text change lays out only the views its size
 * affects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/InterfaceError.h"
#include "platform/ui/Label.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::Rect;
using ui::View;

// Turns off translation of the autoresizing mask so only the activated constraints place the view;
// the name set here is what the cycle error message is checked for.
std::shared_ptr<View> constrainedView(const std::string& name) {
    auto view = std::make_shared<View>();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->setOutletName(name);
    return view;
}

// Gives each test a root with a fixed 300 by 600 frame at the origin, so every expected frame
// below can be derived from these numbers alone.
class LayoutTest : public UiTest {
protected:
    std::shared_ptr<View> root = std::make_shared<View>(Rect{0, 0, 300, 600});
};

// A header pinned to the top, a body below it and a footer below the body; the links between them
// are written from the lower view's side ("body.top = header.bottom + 8") or from the upper one's
// ("header.bottom = body.top - 8"). One layout pass places all three, in whatever order they were
// added.
struct ChainCase {
    const char* name;
    std::vector<int> addOrder;  // 0 header, 1 body, 2 footer
    // When true the two links are written from the upper view with -8, which must give the same
    // frames as +8 written from the lower view.
    bool writtenFromAbove;
};

// gtest prints a parameter with this overload in failure messages, so a failing case shows its
// name.
void PrintTo(const ChainCase& chain, std::ostream* out) { *out << chain.name; }

class LayoutChainTest : public LayoutTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(LayoutChainTest, OnePassPlacesAChainWhateverTheOrderOfSubviews) {
    auto header = constrainedView("header");
    auto body = constrainedView("body");
    auto footer = constrainedView("footer");
    const std::shared_ptr<View> views[] = {header, body, footer};
    // Indices from addOrder pick from views, so only the subview order changes between cases while
    // the constraints stay the same.
    for (int index : GetParam().addOrder) root->addSubview(views[index]);
    std::vector<std::shared_ptr<ui::LayoutConstraint>> constraints = {
        header->topAnchor().constraintEqualTo(root->topAnchor(), 20),
        header->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        header->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        header->heightAnchor().constraintEqualToConstant(44),
        body->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 16),
        body->widthAnchor().constraintEqualToConstant(200),
        body->heightAnchor().constraintEqualToConstant(100),
        footer->centerXAnchor().constraintEqualTo(body->centerXAnchor()),
        footer->widthAnchor().constraintEqualToConstant(50),
        footer->heightAnchor().constraintEqualToConstant(30),
    };
    if (GetParam().writtenFromAbove) {
        constraints.push_back(header->bottomAnchor().constraintEqualTo(body->topAnchor(), -8));
        constraints.push_back(body->bottomAnchor().constraintEqualTo(footer->topAnchor(), -8));
    } else {
        constraints.push_back(body->topAnchor().constraintEqualTo(header->bottomAnchor(), 8));
        constraints.push_back(footer->topAnchor().constraintEqualTo(body->bottomAnchor(), 8));
    }
    ui::LayoutConstraint::activate(constraints);
    root->layoutIfNeeded();
    // Header top 20 plus height 44 gives bottom 64, so body top is 64 + 8 = 72; footer top is 72 +
    // 100 + 8 = 180, and its centre x is body's 16 + 200 / 2 = 116, so x = 116 - 50 / 2 = 91.
    EXPECT_EQ(header->frame(), (Rect{0, 20, 300, 44}));
    EXPECT_EQ(body->frame(), (Rect{16, 72, 200, 100}));
    EXPECT_EQ(footer->frame(), (Rect{91, 180, 50, 30}));
}

// The name generator turns each case's name into the test name suffix; both writings run the same
// orders except FooterFirst, which is written only from below.
INSTANTIATE_TEST_SUITE_P(Orders, LayoutChainTest,
                         ::testing::Values(ChainCase{"InOrder", {0, 1, 2}, false},
                                           ChainCase{"BodyBeforeHeader", {1, 0, 2}, false},
                                           ChainCase{"Reversed", {2, 1, 0}, false},
                                           ChainCase{"FooterFirst", {2, 0, 1}, false},
                                           ChainCase{"InOrderFromAbove", {0, 1, 2}, true},
                                           ChainCase{"BodyBeforeHeaderFromAbove", {1, 0, 2}, true},
                                           ChainCase{"ReversedFromAbove", {2, 1, 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The label is added before the header it hangs from, so the single pass must place the header
// before the label.
TEST_F(LayoutTest, ALabelPinnedBelowAHeaderAddedAfterItLandsBelowTheHeaderAtOnce) {
    auto label = std::make_shared<ui::Label>();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setText("Lux");
    auto header = constrainedView("header");
    root->addSubview(label);
    root->addSubview(header);
    ui::LayoutConstraint::activate({header->topAnchor().constraintEqualTo(root->topAnchor(), 40),
                                    header->heightAnchor().constraintEqualToConstant(60),
                                    header->widthAnchor().constraintEqualTo(root->widthAnchor()),
                                    label->topAnchor().constraintEqualTo(header->bottomAnchor(), 8),
                                    label->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 16)});
    root->layoutIfNeeded();
    // Header bottom is 40 + 60 = 100 and label top 100 + 8 = 108; no width or height constraint is
    // set on the label, so 29 by 21 comes from the label's own size for its text.
    EXPECT_EQ(label->frame(), (Rect{16, 108, 29, 21}));
}

// Lining a view up with one pinned to the superview moves the new view, never the pinned one.
TEST_F(LayoutTest, AligningToAPinnedSiblingMovesOnlyTheAlignedView) {
    auto pinned = constrainedView("pinned");
    auto aligned = constrainedView("aligned");
    root->addSubview(pinned);
    root->addSubview(aligned);
    ui::LayoutConstraint::activate({pinned->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 10),
                                    pinned->topAnchor().constraintEqualTo(root->topAnchor(), 10),
                                    pinned->widthAnchor().constraintEqualToConstant(100),
                                    pinned->heightAnchor().constraintEqualToConstant(20),
                                    aligned->leadingAnchor().constraintEqualTo(pinned->leadingAnchor()),
                                    aligned->topAnchor().constraintEqualTo(pinned->bottomAnchor()),
                                    aligned->widthAnchor().constraintEqualTo(pinned->widthAnchor()),
                                    aligned->heightAnchor().constraintEqualToConstant(20)});
    root->layoutIfNeeded();
    EXPECT_EQ(pinned->frame(), (Rect{10, 10, 100, 20}));
    // Aligned top is pinned's bottom, 10 + 20 = 30, and its leading and width copy pinned's 10 and
    // 100, while pinned keeps its own frame.
    EXPECT_EQ(aligned->frame(), (Rect{10, 30, 100, 20}));
}

TEST_F(LayoutTest, SiblingsPlacedFromEachOtherInACycleAreAProgrammingErrorNamingThem) {
    auto above = constrainedView("above");
    auto below = constrainedView("below");
    auto apart = constrainedView("apart");
    // Apart is added first and is placed only from the root, so the error must name the two views
    // in the cycle, as "above, below", and leave apart out.
    root->addSubview(apart);
    root->addSubview(above);
    root->addSubview(below);
    ui::LayoutConstraint::activate({above->heightAnchor().constraintEqualToConstant(20),
                                    below->heightAnchor().constraintEqualToConstant(20),
                                    below->topAnchor().constraintEqualTo(above->bottomAnchor(), 8),
                                    above->topAnchor().constraintEqualTo(below->bottomAnchor(), 8),
                                    apart->topAnchor().constraintEqualTo(root->topAnchor())});
    // The throw is caught here rather than with EXPECT_THROW so the message text can be checked
    // afterwards.
    try {
        root->layoutIfNeeded();
        FAIL() << "a cycle was laid out";
    } catch (const ui::InterfaceError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("cycle"), std::string::npos) << message;
        EXPECT_NE(message.find("above, below"), std::string::npos) << message;
        EXPECT_EQ(message.find("apart"), std::string::npos) << message;
    }
}

// A constraint the superview holds against a subview's edge ("root.bottom = label.bottom + 16")
// places the subview, and a sibling pinned to that subview follows it in the same pass.
TEST_F(LayoutTest, ASuperviewsEdgeConstraintPlacesTheSubviewAndItsFollowers) {
    auto follower = constrainedView("follower");
    auto footer = constrainedView("footer");
    root->addSubview(follower);
    root->addSubview(footer);
    // The first constraint is written from root's side; in the three-argument form the second and
    // third values are multiplier and constant, so 0.5 and 0 halve footer's height and width.
    ui::LayoutConstraint::activate({root->bottomAnchor().constraintEqualTo(footer->bottomAnchor(), 16),
                                    footer->heightAnchor().constraintEqualToConstant(40),
                                    footer->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                    footer->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
                                    follower->bottomAnchor().constraintEqualTo(footer->topAnchor(), -4),
                                    follower->heightAnchor().constraintEqualTo(footer->heightAnchor(), 0.5, 0),
                                    follower->widthAnchor().constraintEqualTo(footer->widthAnchor(), 0.5, 0),
                                    follower->trailingAnchor().constraintEqualTo(footer->trailingAnchor())});
    root->layoutIfNeeded();
    // Footer bottom is 600 - 16 = 584, so y = 584 - 40 = 544; follower bottom is 544 - 4 = 540 and
    // half of 40 is 20, giving y 520, and half of 300 is 150 with trailing at 300, giving x 150.
    EXPECT_EQ(footer->frame(), (Rect{0, 544, 300, 40}));
    EXPECT_EQ(follower->frame(), (Rect{150, 520, 150, 20}));
}

// A constraint a screen installed on one of the two siblings it relates still places the other.
TEST_F(LayoutTest, AConstraintInstalledOnASiblingPlacesTheOtherSibling) {
    auto badge = constrainedView("badge");
    auto icon = constrainedView("icon");
    root->addSubview(badge);
    root->addSubview(icon);
    ui::LayoutConstraint::activate({icon->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 30),
                                    icon->topAnchor().constraintEqualTo(root->topAnchor(), 40),
                                    icon->widthAnchor().constraintEqualToConstant(24),
                                    icon->heightAnchor().constraintEqualToConstant(24),
                                    badge->widthAnchor().constraintEqualToConstant(10),
                                    badge->heightAnchor().constraintEqualToConstant(10)});
    // These two constraints are added to icon rather than activated, so layout must still apply
    // them even though they place badge, not icon.
    icon->addConstraint(badge->centerXAnchor().constraintEqualTo(icon->trailingAnchor()));
    icon->addConstraint(badge->centerYAnchor().constraintEqualTo(icon->topAnchor()));
    root->layoutIfNeeded();
    EXPECT_EQ(icon->frame(), (Rect{30, 40, 24, 24}));
    // Badge centre x is icon's trailing 30 + 24 = 54, so x = 54 - 10 / 2 = 49; centre y is icon's
    // top 40, so y = 40 - 5 = 35.
    EXPECT_EQ(badge->frame(), (Rect{49, 35, 10, 10}));
}

// A window with two cards, each holding a label pinned to its corner, as a screen of readings is
// built. A change of text lays out only what its size affects: nothing when the size stays, the
// label's card and the label when it changes; the other card never.
struct TextChangeCase {
    const char* name;
    // nullopt clears the label's text, the NoText case.
    std::optional<std::string> text;
    // Layout passes expected over all views between the two drains; 2 means the card and its
    // label, 0 means none.
    std::uint64_t layouts;
};

void PrintTo(const TextChangeCase& change, std::ostream* out) { *out << change.name; }

class LayoutPassTest : public ShownRootTest, public ::testing::WithParamInterface<TextChangeCase> {
protected:
    // Builds a 200 by 80 card at the given top of the shown root with a "806.0" label 8 down and
    // 16 in, and returns the label, whose frame is relative to the card.
    std::shared_ptr<ui::Label> addCard(const std::string& name, double top) {
        auto card = constrainedView(name);
        auto label = std::make_shared<ui::Label>();
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        label->setText("806.0");
        card->addSubview(label);
        root->view()->addSubview(card);
        ui::LayoutConstraint::activate({card->topAnchor().constraintEqualTo(root->view()->topAnchor(), top),
                                        card->leadingAnchor().constraintEqualTo(root->view()->leadingAnchor()),
                                        card->widthAnchor().constraintEqualToConstant(200),
                                        card->heightAnchor().constraintEqualToConstant(80),
                                        label->topAnchor().constraintEqualTo(card->topAnchor(), 8),
                                        label->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 16)});
        return label;
    }
};

TEST_P(LayoutPassTest, AChangeOfTextLaysOutOnlyWhatItsSizeAffects) {
    auto reading = addCard("reading", 100);
    auto other = addCard("other", 300);
    // Drains the main queue so layout from building both cards is done before the counter is
    // sampled.
    env.drain();
    const ui::Rect otherFrame = other->frame();
    // layoutPassCount is a static total across all views, so the difference also counts any pass
    // on the other card.
    const std::uint64_t before = View::layoutPassCount();
    reading->setText(GetParam().text);
    env.drain();
    EXPECT_EQ(View::layoutPassCount() - before, GetParam().layouts);
    // In every case the label ends at its intrinsic size with its 16, 8 origin in the card, and
    // the other label's frame is unchanged.
    EXPECT_EQ(reading->frame().size, reading->intrinsicContentSize());
    EXPECT_EQ(reading->frame().origin, (ui::Point{16, 8}));
    EXPECT_EQ(other->frame(), otherFrame);
}

// "608.0" is expected to measure the same as "806.0", so neither it nor the same text lays
// anything out; a longer string or no text changes the size and lays out two views.
INSTANTIATE_TEST_SUITE_P(Texts, LayoutPassTest,
                         ::testing::Values(TextChangeCase{"SameText", "806.0", 0},
                                           TextChangeCase{"SameWidth", "608.0", 0},
                                           TextChangeCase{"Longer", "1,203.5", 2},
                                           TextChangeCase{"NoText", std::nullopt, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantelo::test
