/*
 * Tests of CollectionView and ScrollView. RowLayout puts items 100 points wide in a single row and
 * snaps offsets to whole items, and Source acts as both data source and scroll delegate. The
 * fixture builds a 250 by 100 view over ten items, registers a "Cell" factory that counts how many
 * cells it makes, and lays the view out once before each test. The tests cover which items are
 * visible and how cells are reused, dragging and deceleration, scrolling to an item, clamping the
 * offset to the content, reloading, re-preparing the layout when the size changes, and an
 * unregistered identifier.
 */
#include <gtest/gtest.h>

#include "platform/ui/CollectionView.h"
#include "platform/ui/InterfaceError.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::CollectionView;
using ui::IndexPath;

// Items 100 points wide in a row; snaps to whole items; counts its work.
class RowLayout : public ui::CollectionViewLayout {
public:
    // Counts the passes and records the width each one was prepared for, so the size-change test
    // can see that a resize prepared the layout again.
    void prepare() override {
        ++prepared;
        preparedWidth = collectionView()->bounds().width();
    }
    // The width is 100 per item: ten items give 1000 by 100.
    ui::Size collectionViewContentSize() const override {
        return {100.0 * collectionView()->numberOfItemsInSection(0), 100};
    }
    // An item is kept when its frame overlaps the rect with strict comparisons. For 500 to 750,
    // item 4 (400 to 500) is left out because its right edge only touches the rect, and item 7
    // (700 to 800) is kept.
    std::vector<ui::CollectionViewLayoutAttributes> layoutAttributesForElements(const ui::Rect& rect) const override {
        std::vector<ui::CollectionViewLayoutAttributes> all;
        for (int i = 0; i < collectionView()->numberOfItemsInSection(0); ++i) {
            auto attributes = *layoutAttributesForItem({i, 0});
            if (attributes.frame.maxX() > rect.minX() && attributes.frame.minX() < rect.maxX()) all.push_back(attributes);
        }
        return all;
    }
    std::optional<ui::CollectionViewLayoutAttributes> layoutAttributesForItem(IndexPath path) const override {
        auto attributes = ui::CollectionViewLayoutAttributes::forCell(path);
        attributes.frame = {100.0 * path.item, 0, 100, 100};
        return attributes;
    }
    // Rounds the proposed x to the nearest 100, so 130 becomes 100. y is passed through unchanged.
    ui::Point targetContentOffset(ui::Point proposed, ui::Point) const override {
        return {std::round(proposed.x / 100) * 100, proposed.y};
    }
    // asked is mutable so this const method can count the queries. The answer comes from
    // invalidatesOnBoundsChange.
    bool shouldInvalidateLayout(const ui::Rect&) const override {
        ++asked;
        return invalidatesOnBoundsChange;
    }
    int prepared = 0;
    double preparedWidth = 0;  // points
    mutable int asked = 0;
    bool invalidatesOnBoundsChange = true;
};

class Source : public ui::CollectionViewDataSource, public ui::ScrollViewDelegate {
public:
    int numberOfItemsInSection(CollectionView&, int) override { return count; }
    // Each cell is tagged with its item index, so a test can tell which item a reused cell now
    // shows.
    std::shared_ptr<ui::CollectionViewCell> cellForItem(CollectionView& view, IndexPath path) override {
        auto cell = view.dequeueReusableCell("Cell", path);
        cell->setTag(path.item);
        return cell;
    }
    // Records the x offset each time deceleration ends.
    void scrollViewDidEndDecelerating(ui::ScrollView& view) override { stops.push_back(view.contentOffset().x); }
    int count = 10;
    std::vector<double> stops;
};

class CollectionViewTest : public UiTest {
protected:
    // At 250 points wide, two and a half items show. layoutIfNeeded runs so cells already exist
    // when a test starts.
    void SetUp() override {
        layout = std::make_shared<RowLayout>();
        view = std::make_shared<CollectionView>(ui::Rect{0, 0, 250, 100}, layout);
        view->registerCell("Cell", [this] {
            ++made;
            return std::make_shared<ui::CollectionViewCell>();
        });
        view->setDataSource(source);
        view->setDelegate(source);
        view->layoutIfNeeded();
    }
    std::vector<int> visibleItems() const {
        std::vector<int> items;
        for (const auto& path : view->indexPathsForVisibleItems()) items.push_back(path.item);
        return items;
    }

    std::shared_ptr<Source> source = std::make_shared<Source>();
    std::shared_ptr<RowLayout> layout;
    std::shared_ptr<CollectionView> view;
    int made = 0;
};

TEST_F(CollectionViewTest, ShowsTheVisibleItemsAndReusesCellsThatLeave) {
    EXPECT_EQ(visibleItems(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(view->contentSize(), (ui::Size{1000, 100}));
    view->setContentOffset({500, 0});
    view->layoutIfNeeded();
    EXPECT_EQ(visibleItems(), (std::vector<int>{5, 6, 7}));
    // Items 0 to 2 leave the view and their three cells are reused for items 5 to 7, so the
    // factory still has made only three.
    EXPECT_EQ(made, 3) << "cells that left were reused";
    EXPECT_EQ(view->cellForItem({6, 0})->tag(), 6);
    EXPECT_EQ(view->cellForItem({6, 0})->frame(), (ui::Rect{600, 0, 100, 100}));
}

TEST_F(CollectionViewTest, EveryScrollStepAsksTheLayoutAndScrollingEndsAfterDeceleration) {
    const int asked = layout->asked;
    // Dragging 130 with velocity 1.5 asks the layout twice, and the snapped offset is round(1.3) ×
    // 100 = 100.
    view->drag({130, 0}, {1.5, 0});
    EXPECT_EQ(layout->asked, asked + 2) << "the release point and the snapped target";
    EXPECT_EQ(view->contentOffset().x, 100);
    EXPECT_TRUE(source->stops.empty());
    // The delegate hears that scrolling stopped only after the deceleration time has passed.
    env.advanceBy(ui::ScrollView::decelerationDuration);
    EXPECT_EQ(source->stops, std::vector<double>{100});
}

TEST_F(CollectionViewTest, ScrollingToAnItemCentresItWithinTheScrollableRange) {
    view->scrollToItem({5, 0}, CollectionView::ScrollPosition::centeredHorizontally, false);
    // Item 5 is centred at 550; minus half of 250 that gives 425, which is within the range 0 to
    // 750.
    EXPECT_EQ(view->contentOffset().x, 425);
    view->scrollToItem({0, 0}, CollectionView::ScrollPosition::centeredHorizontally, false);
    // Item 0 would need 50 − 125 = −75, which is held at the minimum of 0.
    EXPECT_EQ(view->contentOffset().x, 0) << "no further than the left edge without an inset";
    view->setContentInset({0, 75, 0, 75});
    view->scrollToItem({0, 0}, CollectionView::ScrollPosition::centeredHorizontally, false);
    // A left inset of 75 lowers the minimum to −75, so item 0 can now be centred.
    EXPECT_EQ(view->contentOffset().x, -75);
}

class ScrollViewTest : public UiTest {};

// A finger moves the content within its range, insets included; code may put it anywhere.
TEST_F(ScrollViewTest, AFingerScrollsTheContentNoFurtherThanItsEnds) {
    struct Case {
        const char* name;
        ui::Size content;
        ui::EdgeInsets insets;  // top, left, bottom, right
        ui::Point drag;
        ui::Point expected;
    };
    // The view is 200 by 100. For 500 by 300 content the offset runs up to (300, 200). The insets,
    // given as top, left, bottom, right, extend x down to −20 and y up to 300 − 100 + 30 = 230.
    // Content smaller than the view allows only 0.
    const Case cases[] = {
        {"past the far corner", {500, 300}, {}, {1000, 1000}, {300, 200}},
        {"past the near corner", {500, 300}, {}, {-1000, -1000}, {0, 0}},
        {"within", {500, 300}, {}, {120, 50}, {120, 50}},
        {"insets widen the range", {500, 300}, {10, 20, 30, 40}, {-1000, 1000}, {-20, 230}},
        {"content that fits stays", {150, 80}, {}, {60, 40}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 200, 100});
        scroll->setContentSize(c.content);
        scroll->setContentInset(c.insets);
        scroll->drag(c.drag, {1, 1});
        EXPECT_EQ(scroll->contentOffset(), c.expected);
        // Each case runs out its deceleration before the next one.
        env.advanceBy(ui::ScrollView::decelerationDuration);
    }

    // A delegate that sends the content past its end sees it stop there.
    struct Overshooting : ui::ScrollViewDelegate {
        // The delegate's target of 900 is cut back to the largest reachable x, 500 − 200 = 300.
        void scrollViewWillEndDragging(ui::ScrollView&, ui::Point, ui::Point& target) override { target = {900, 0}; }
    };
    auto overshooting = std::make_shared<Overshooting>();
    auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 200, 100});
    scroll->setContentSize({500, 100});
    scroll->setDelegate(overshooting);
    scroll->drag({10, 0}, {1, 0});
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{300, 0}));
    scroll->setContentOffset({900, -40});
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{900, -40})) << "an offset set in code is taken as it is";
    env.advanceBy(ui::ScrollView::decelerationDuration);
}

TEST_F(CollectionViewTest, ASwipePastTheLastItemStopsAtIt) {
    view->drag({5000, 0}, {2, 0});
    // Ten items at 100 points less the 250-point width give a largest offset of 750. However far
    // the swipe proposes, the result stops there.
    EXPECT_EQ(view->contentOffset().x, 750) << "the last items at the right edge, not beyond";
    env.advanceBy(ui::ScrollView::decelerationDuration);
    EXPECT_EQ(source->stops, std::vector<double>{750});
}

TEST_F(CollectionViewTest, ReloadingReadsTheCountsAgain) {
    source->count = 2;
    // After the reload, the next layout reads the count of two again.
    view->reloadData();
    view->layoutIfNeeded();
    EXPECT_EQ(visibleItems(), (std::vector<int>{0, 1}));
    EXPECT_EQ(view->numberOfItemsInSection(0), 2);
}

// A collection view laid out by constraints or rotated gets a new size: its layout was made for
// the old one and is prepared again, whatever it answers about bounds changes.
TEST_F(CollectionViewTest, AChangeOfSizeInvalidatesTheLayout) {
    // The loop runs once with each flag value. In both, a resize asks shouldInvalidateLayout once
    // and prepares the layout again. The widths are 450 and then 650.
    for (bool invalidates : {true, false}) {
        layout->invalidatesOnBoundsChange = invalidates;
        const int prepared = layout->prepared;
        const int asked = layout->asked;
        const double width = view->bounds().width() + 200;
        view->setFrame({0, 0, width, 100});
        view->layoutIfNeeded();
        EXPECT_EQ(layout->asked, asked + 1) << invalidates;
        EXPECT_EQ(layout->prepared, prepared + 1) << invalidates;
        EXPECT_EQ(layout->preparedWidth, width) << invalidates;
    }
    // At 650 points wide, items 0 to 6 overlap the bounds, since item 6 starts at 600.
    EXPECT_EQ(visibleItems(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    view->setFrame({0, 100, 650, 100});
    view->layoutIfNeeded();
    // The frame moves but keeps its 650-point width, so the count stays at 3: the setup pass plus
    // the two resizes.
    EXPECT_EQ(layout->prepared, 3) << "a move keeps the size and the layout";
}

TEST_F(CollectionViewTest, AnUnregisteredCellIdentifierIsAProgrammingError) {
    EXPECT_THROW(view->dequeueReusableCell("Missing", {0, 0}), ui::InterfaceError);
}

}  // namespace
}  // namespace vantelo::test
