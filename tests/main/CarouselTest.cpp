// The light-source carousel: its layout's geometry, centring and snapping; its cell; the display
// table and order; and, on the main screen in virtual time, opening, scrolling, snapping, tapping
// and activating as a person sees it in the window's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/analytics/CrashReporter.h"
#include "platform/analytics/ProductAnalytics.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/HapticRecorder.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "tests/main/MainScreenFixture.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/LightSourceCarouselLayout.h"
#include "vantelo/main/LightSourceCollectionViewCell.h"
#include "vantelo/main/LightSourceDisplay.h"
#include "vantelo/main/MainViewController.h"
#include "vantelo/main/MeasurementValueFormatting.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/LightSources.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

namespace keys = SettingsKey;
using ui::CollectionView;
using ui::IndexPath;

// Substring test on the window's text.
bool carouselTextContains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
// Selection haptics so far; tests compare the count before and after an action.
std::size_t selectionHaptics() { return ui::HapticRecorder::shared().count(ui::HapticKind::selection); }

// The layout alone ------------------------------------------------------------------------------

class Items : public ui::CollectionViewDataSource, public LightSourceCarouselLayoutDelegate {
public:
    int numberOfItemsInSection(CollectionView&, int) override { return count; }
    std::shared_ptr<ui::CollectionViewCell> cellForItem(CollectionView&, IndexPath) override {
        return std::make_shared<ui::CollectionViewCell>();
    }
    // Records every index the layout reports, in order, so tests can count reports as well as read
    // the last one.
    void carouselCenteredIndexChanged(int index) override { reports.push_back(index); }
    // Sixteen by default, the size of the display table; tests change it before make() or
    // reloadData().
    int count = 16;
    std::vector<int> reports;
};

class CarouselLayoutTest : public ::testing::Test {
protected:
    // Builds a new layout and view on each call, lays them out once, then clears the reports that
    // first layout produced.
    void make(double width, double height = 152) {
        layout = std::make_shared<LightSourceCarouselLayout>();
        layout->delegate = items;
        view = std::make_shared<CollectionView>(ui::Rect{0, 0, width, height}, layout);
        view->setDataSource(items);
        view->layoutIfNeeded();
        items->reports.clear();
    }
    // The index the layout reports once at the offset `x`.
    int reportedAt(double x) {
        view->setContentOffset({x, 0});
        items->reports.clear();
        // Any single query reports the centred index once.
        layout->layoutAttributesForItem({0, 0});
        // -999 marks that no report came, and no expected index equals it.
        return items->reports.empty() ? -999 : items->reports.back();
    }

    test::TestEnvironment env;
    std::shared_ptr<Items> items = std::make_shared<Items>();
    std::shared_ptr<LightSourceCarouselLayout> layout;
    std::shared_ptr<CollectionView> view;
};

TEST_F(CarouselLayoutTest, SixteenItemsInARowWithTheEndsCentrable) {
    make(375, 160);
    // (375 − 76) / 2 = 149.5 on each side, so offset −149.5 centres item 0 and the last item can
    // reach the middle too.
    EXPECT_EQ(view->contentInset().left, 149.5);
    EXPECT_EQ(view->contentInset().right, 149.5);
    // Items are 76 wide on a pitch of 88, so the width is 15 · 88 + 76 = 1396; the height is 146.
    EXPECT_EQ(view->contentSize(), (ui::Size{1396, 146}));
    EXPECT_EQ(view->decelerationRate(), ui::ScrollView::decelerationRateFast);
    ASSERT_EQ(layout->cachedItemsAttributes.size(), 16u);
    // Item 15 starts at 15 · 88 = 1320; its y is (160 − 146) / 2 = 7.
    EXPECT_EQ(layout->cachedItemsAttributes.at({15, 0}).frame, (ui::Rect{1320, 7, 76, 146}));
    EXPECT_EQ(layout->cachedItemsAttributes.at({1, 0}).frame, (ui::Rect{88, 7, 76, 146}));

    // Without items: nothing to place, and snapping keeps the proposal.
    items->count = 0;
    make(375);
    EXPECT_TRUE(layout->cachedItemsAttributes.empty());
    EXPECT_EQ(view->contentSize(), (ui::Size{0, 146}));
    EXPECT_TRUE(layout->layoutAttributesForElements({-1000, 0, 3000, 152}).empty());
    // With nothing to snap to, the proposal comes back unchanged, y included.
    EXPECT_EQ(layout->targetContentOffset({-20, 3}, {1, 0}), (ui::Point{-20, 3}));
    EXPECT_FALSE(layout->layoutAttributesForItem({0, 0})) << "an item it has not cached: none, no crash";
}

TEST_F(CarouselLayoutTest, TheCentredIndexRoundsHalfAwayFromZeroAndIsNotClamped) {
    make(375);
    struct Case {
        double offset;
        int index;
    };
    // The index is round((offset + 149.5) / 88) with halves away from zero: −105.5 gives 0.5 and
    // so 1, −300 gives −1.71 and so −2, and 1500 gives 18.74 and so 19, past the last item.
    for (const Case& c : {Case{-149.5, 0}, Case{-61.5, 1}, Case{-105.5, 1}, Case{-300, -2}, Case{1170.5, 15},
                          Case{1500, 19}}) {
        EXPECT_EQ(reportedAt(c.offset), c.index) << "offset " << c.offset;
    }
}

TEST_F(CarouselLayoutTest, EveryQueryReportsTheCentredIndexOncePerItemItReturns) {
    make(375);
    view->setContentOffset({-149.5, 0});
    items->reports.clear();
    // At offset −149.5 the strip spans x −149.5 to 225.5: items 0, 1 and 2 start at 0, 88 and 176,
    // and item 3 at 264 lies outside.
    const auto shown = layout->layoutAttributesForElements(view->bounds());
    ASSERT_EQ(shown.size(), 3u) << "items 0 to 2 reach into the strip";
    EXPECT_EQ(shown.front().indexPath.item, 0) << "in item order";
    // Each returned item brings a report of the same centred index 0.
    EXPECT_EQ(items->reports, (std::vector<int>{0, 0, 0}));
    // A single-item query adds one more report, even for an item out of sight.
    layout->layoutAttributesForItem({5, 0});
    EXPECT_EQ(items->reports.size(), 4u);
}

TEST_F(CarouselLayoutTest, ScrollingSnapsToTheItemNearestTheMiddle) {
    make(375);
    struct Case {
        double proposed;  // offset
        double snapped;   // offset
        const char* why;
    };
    // Item 0's centre lies at the offset -149.5, item i's 88·i further.
    for (const Case& c : {Case{-149.5 + 130, -61.5, "130 past item 0: item 1 is 42 away, item 2 is 46"},
                          Case{-105.5, -149.5, "exactly half way: the lower item"},
                          Case{-400, -149.5, "overscrolled before the first"},
                          Case{1400, 1170.5, "overscrolled past the last"},
                          Case{2000, 2000, "so far past the last that no item is within reach: the proposal"}}) {
        // With zero velocity the snap takes the item whose offset is nearest, a tie going to the
        // lower item, unlike the reported index, which rounds the tie up. A proposal 229.5 past
        // the last item's offset still snaps; one 829.5 past is left as it is.
        const ui::Point target = layout->targetContentOffset({c.proposed, 12}, {0, 0});
        EXPECT_EQ(target.x, c.snapped) << c.why;
        EXPECT_EQ(target.y, 12) << "the vertical offset stays";
    }
}

TEST_F(CarouselLayoutTest, ScrollingKeepsTheCacheAResizeOrAReloadRebuildsIt) {
    make(375);
    // Preparing the cache sets the fast rate, as after the resize below, so 0.5 surviving the drag
    // shows no preparation ran.
    view->setDecelerationRate(0.5);
    view->drag({200, 0}, {1, 0});
    view->layoutIfNeeded();
    EXPECT_EQ(layout->cachedItemsAttributes.size(), 16u);
    EXPECT_EQ(view->decelerationRate(), 0.5) << "a pure scroll keeps the cache: no new preparation of it";

    // As the platform asks when the carousel is resized or rotated.
    EXPECT_TRUE(layout->shouldInvalidateLayout({view->contentOffset(), ui::Size{320, 200}}));
    EXPECT_TRUE(layout->cachedItemsAttributes.empty()) << "another size drops the cache";
    layout->invalidateLayout();
    view->setFrame({0, 0, 320, 200});
    view->layoutIfNeeded();
    // (320 − 76) / 2 = 122; the item's y is (200 − 146) / 2 = 27.
    EXPECT_EQ(view->contentInset().left, 122);
    EXPECT_EQ(layout->cachedItemsAttributes.at({0, 0}).frame.origin.y, 27) << "centred in the new height";
    // Back to the fast rate: the cache was prepared again.
    EXPECT_EQ(view->decelerationRate(), ui::ScrollView::decelerationRateFast);

    items->count = 3;
    view->reloadData();
    view->layoutIfNeeded();
    EXPECT_EQ(layout->cachedItemsAttributes.size(), 3u) << "new counts rebuild the cache";
    // Three items: 2 · 88 + 76 = 252.
    EXPECT_EQ(view->contentSize(), (ui::Size{252, 146}));
}

// The cell --------------------------------------------------------------------------------------

class CellListener : public LightSourceCollectionViewCellDelegate {
public:
    // Records the key of each tapped cell.
    void lightSourceCellTapped(const std::string& key) override { taps.push_back(key); }
    std::vector<std::string> taps;
};

TEST(LightSourceCellTest, APaddedPictureTheTextsAndATapThatReportsTheKey) {
    test::TestEnvironment env;
    // 4 rows by 6 columns of one opaque colour; at scale 2 that is 3 by 2 points.
    cv::Mat pixels(4, 6, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    auto picture = ui::Image::make(pixels, 2);
    auto padded = LightSourceCollectionViewCell::paddedImage(*picture);
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->scale(), 2);
    // 15 points are added on each side and 30 points of height, all of it below the picture, which
    // starts at row 0: 66 by 64 pixels.
    EXPECT_EQ(padded->size(), (ui::Size{3 + 30, 2 + 30}));
    const cv::Mat& out = padded->mat();
    ASSERT_EQ(out.channels(), 4);
    EXPECT_EQ(out.at<cv::Vec4b>(0, 30), (cv::Vec4b{10, 20, 30, 255})) << "the picture 15 points (30 pixels) in";
    EXPECT_EQ(out.at<cv::Vec4b>(3, 35), (cv::Vec4b{10, 20, 30, 255}));
    EXPECT_EQ(out.at<cv::Vec4b>(0, 29)[3], 0) << "transparent on the left";
    EXPECT_EQ(out.at<cv::Vec4b>(0, 36)[3], 0) << "and on the right";
    EXPECT_EQ(out.at<cv::Vec4b>(4, 30)[3], 0) << "and below";

    auto cell = std::make_shared<LightSourceCollectionViewCell>(ui::Rect{0, 0, 76, 146});
    // Connected by hand, since this cell is not loaded from an interface file.
    cell->imageView.connect(std::make_shared<ui::ImageView>());
    cell->titleLabel.connect(std::make_shared<ui::Label>());
    cell->subtitleLabel.connect(std::make_shared<ui::Label>());
    cell->cellTapped();  // not configured yet: nothing to report, nothing breaks

    auto listener = std::make_shared<CellListener>();
    // Sets both texts, the padded picture and the key that a tap reports.
    cell->configure(picture, "HPS", "Double-ended", "hps_de", listener);
    EXPECT_EQ(cell->titleLabel->text(), "HPS");
    EXPECT_EQ(cell->subtitleLabel->text(), "Double-ended");
    // The image view shows the padded picture, not the original.
    EXPECT_EQ(cell->imageView->image()->size(), padded->size());
    cell->cellTapped();
    EXPECT_EQ(listener->taps, std::vector<std::string>{"hps_de"});
}

// The display table ------------------------------------------------------------------------------

TEST(LightSourceDisplayTest, EveryLightSourceHasADisplayAndAPlaceInTheCarousel) {
    test::TestEnvironment env;
    const auto& displays = LightSourceDisplay::carouselLightSourceDisplays();
    const auto& order = LightSourceDisplay::carouselOrder();
    // Sixteen entries; each catalogue key must have one.
    EXPECT_EQ(displays.size(), 16u);
    std::set<std::string> catalogue;
    for (const auto& lightSource : LightSources::all()) {
        catalogue.insert(lightSource.key);
        EXPECT_TRUE(displays.count(lightSource.key)) << lightSource.key;
    }
    // Same key set and equal size: the order has no extra or missing keys, and with the
    // catalogue's keys distinct, no duplicates.
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()), catalogue) << "the order is the catalogue reordered";
    EXPECT_EQ(order.size(), catalogue.size());

    struct Row {
        const char* key;
        const char* label;
        const char* sublabel;
        const char* image;
    };
    for (const Row& row : {Row{"fl_warm", "FL", "Warm white", "fl-red"}, Row{"fl_daylight", "FL", "Daylight", "fl-blue"},
                           Row{"cfl", "CFL", "Warm white", "cfl-red"}, Row{"cfl_blue", "CFL", "Daylight", "cfl-blue"},
                           Row{"inc", "INC/HAL", "Incandescent", "inc"}, Row{"hal", "INC/HAL", "Halogen", "hal"},
                           Row{"hps_de", "HPS", "Double-ended", "hps-de"}, Row{"cmh_3000k", "CMH", "3000 K", "cmh-3000k"}}) {
        const auto* display = LightSourceDisplay::display(row.key);
        ASSERT_TRUE(display) << row.key;
        EXPECT_EQ(display->label, row.label) << row.key;
        EXPECT_EQ(display->sublabel, row.sublabel) << row.key;
        ASSERT_TRUE(display->image) << row.key;
        EXPECT_EQ(display->image->name(), row.image) << row.key;
    }
    // Lookup is by key: "CFL" is only a label, so there is no display for it.
    EXPECT_FALSE(LightSourceDisplay::display("CFL"));
}

// One process launched in one language after another (as the layout journeys do) shows each
// launch's own texts, and what an earlier launch was handed stays as it was.
TEST(LightSourceDisplayTest, EachLaunchShowsTheTextsOfItsLanguage) {
    test::TestEnvironment env;
    struct Case {
        const char* language;
        const char* family;    // incandescent and halogen
        const char* sublabel;  // of "hal"
    };
    // Kept from the first launch to check at the end that later launches left it as it was.
    const CarouselLightSourceDisplay* first = nullptr;
    for (const Case& c : {Case{"en", "INC/HAL", "Halogen"}, Case{"de", "Glüh/Halogen", "Halogen"},
                          Case{"ru", "ЛН/Галоген", "Галогенная"}, Case{"en", "INC/HAL", "Halogen"}}) {
        SCOPED_TRACE(c.language);
        env.relaunch();
        foundation::UserDefaults::standard().setDeviceValue(
            "AppleLanguages", foundation::PropertyValue(foundation::PropertyArray{foundation::PropertyValue(c.language)}));
        // Resetting the main bundle after setting the languages makes the lookups below use the
        // new language.
        foundation::Bundle::resetMain();
        EXPECT_EQ(LightSourceDisplay::incAndHalogen(), c.family);
        const auto* display = LightSourceDisplay::display("hal");
        ASSERT_TRUE(display);
        EXPECT_EQ(display->label, c.family);
        EXPECT_EQ(display->sublabel, c.sublabel);
        if (!first) first = display;
    }
    EXPECT_EQ(first->label, "INC/HAL");
}

TEST(LightSourceDisplayTest, TheCarouselIndexOfAKeyAndOfAnUnknownOne) {
    test::TestEnvironment env;
    struct Case {
        const char* key;
        int index;
    };
    // Positions in carousel order: item 3 is hps, item 9 is cmh_3000k, and sun is last at 15.
    for (const Case& c : {Case{"led_fs", 0}, Case{"hps", 3}, Case{"cmh_3000k", 9}, Case{"cmh_agro", 10}, Case{"cmh", 11},
                          Case{"sun", 15}}) {
        EXPECT_EQ(carouselIndex(c.key), c.index) << c.key;
    }
    // Known keys log nothing.
    EXPECT_TRUE(analytics::CrashReporter::shared().lines().empty());
    // An unknown or empty key falls back to 0 and logs one error line each, ending with the key as
    // given.
    EXPECT_EQ(carouselIndex("CFL"), 0);
    EXPECT_EQ(carouselIndex(""), 0);
    EXPECT_EQ(analytics::CrashReporter::shared().lines(),
              (std::vector<std::string>{"❌ Error: Could not find light source for the given key key = CFL",
                                        "❌ Error: Could not find light source for the given key key = "}));
}

// On the main screen -------------------------------------------------------------------------------

class CarouselTest : public test::MainScreenFixture {
protected:
    // Configured so that the analytics events are recorded.
    CarouselTest() { AnalyticsService::shared().configure(); }

    // A new start over the stored settings, as after quitting.
    void relaunch() {
        env.relaunch();
        prepareLaunch();
    }
    // Activates the light source through the engine before the screen appears.
    void show(const std::string& activeKey) {
        Core::shared().setActiveLightSource(LightSources::byKey(activeKey));
        show();
    }
    using MainScreenFixture::show;
    void tapMenu() {
        ASSERT_TRUE(window->tap(*screen->lightSourceMenuButton));
        // 0.3 is long enough for the strip to open or close.
        env.advanceBy(0.3);
    }
    CollectionView& carousel() const { return *screen->lightSourceCollectionView; }
    // The item in the ring, from where the strip stands.
    int centredItem() const {
        const double middle = carousel().contentOffset().x + carousel().bounds().width() / 2;
        // Item i's centre lies at 38 + 88 · i in content coordinates, so a middle of 302 gives
        // item 3.
        return static_cast<int>(std::lround((middle - 38) / 88));
    }
    std::shared_ptr<LightSourceCollectionViewCell> cell(int item) const {
        // nullptr when the item is out of sight or its cell is not a light-source cell.
        return std::dynamic_pointer_cast<LightSourceCollectionViewCell>(carousel().cellForItem({item, 0}));
    }
    static std::vector<std::string> events(const std::string& name) {
        std::vector<std::string> found;
        for (const auto& event : analytics::ProductAnalytics::shared().events()) {
            // Each matching event's properties as compact JSON, compared as strings.
            if (event.name == name) found.push_back(event.properties.dump());
        }
        return found;
    }
    // Twenty-five engine updates of the illuminance `lux`, so that every sample of the PPFD filter
    // was taken with the active light source, then one update of the screen.
    static void measure(double lux) {
        auto& core = Core::shared();
        // Sets the illuminance directly, runs TICKS_PER_SECOND filter updates, then posts one 25
        // fps update for the screen to redraw.
        core.calculatedLux = lux;
        for (int i = 0; i < Core::TICKS_PER_SECOND; ++i) core.updateFilters();
        core.notifications.post(NotificationName::coreUpdated25Fps, 0);
    }
};

TEST_F(CarouselTest, OpeningShowsTheStripCentredOnTheActiveLightSource) {
    show("hps");
    EXPECT_FALSE(carouselTextContains(text(), "card: ")) << "closed, the strip is out of sight\n" << text();
    const auto before = selectionHaptics();
    tapMenu();
    const auto shown = text();
    EXPECT_FALSE(screen->isLightSourcesHidden);
    // hps is item 3 in carousel order.
    EXPECT_EQ(centredItem(), 3);
    EXPECT_EQ(screen->currentLightSource.key, "hps");
    EXPECT_TRUE(carouselTextContains(shown, "button lightSourceMenuButton: (image chevron-down)\n")) << shown;
    // Each card one line, the active light source's in the ring.
    for (const char* line : {"  card: LED White/blue\n", "  card: HPS Standard (in the ring)\n", "  card: HPS Double-ended\n",
                             "  card: FL Warm white\n"}) {
        EXPECT_TRUE(carouselTextContains(shown, line)) << line << "in\n" << shown;
    }
    EXPECT_EQ(cell(3)->lightSourceKey, "hps");
    EXPECT_EQ(cell(4)->lightSourceKey, "hps_de");
    EXPECT_EQ(selectionHaptics(), before + 1) << "one as the strip scrolls to the active item";
    // Opening records one displayed event.
    EXPECT_EQ(events(AnalyticsService::EVENT_LIGHT_SOURCES_DISPLAYED).size(), 1u);
}

TEST_F(CarouselTest, ASwipeSnapsToAnItemAndActivatingItChangesThePpfd) {
    show("hps");
    // 10000 lux reads as 10000 × the active source's factor; the two factors differ, so activation
    // changes the label.
    measure(10000);
    const LightSource& hps = LightSources::byKey("hps");
    const LightSource& hpsDe = LightSources::byKey("hps_de");
    ASSERT_NE(hps.luxToPpfdFactor, hpsDe.luxToPpfdFactor);
    EXPECT_TRUE(carouselTextContains(text(), "label measurementValueLabel: " + formatPpfdValue(10000 * hps.luxToPpfdFactor) + "\n"))
        << text();
    tapMenu();

    // A fling that lets go 40 points past the next item still comes to rest on it.
    const auto before = selectionHaptics();
    // 128 = 88 + 40: the release lies 40 past item 4 at velocity 0.8, and the snap brings it back
    // to item 4.
    carousel().drag({128, 0}, {0.8, 0});
    env.advanceBy(0.3);
    EXPECT_EQ(centredItem(), 4);
    EXPECT_EQ(screen->currentLightSource.key, "hps_de");
    EXPECT_EQ(selectionHaptics(), before + 1);
    EXPECT_EQ(Core::shared().activeLightSource().key, "hps") << "highlighted, not yet active";

    // Dwelling on it brings the tooltip 7 s after the strip stopped moving.
    env.advanceBy(6.6);
    // 0.3 + 6.6 = 6.9 since the drag, short of 7; the next 0.2 passes it.
    EXPECT_FALSE(carouselTextContains(text(), "Tap again to activate")) << text();
    env.advanceBy(0.2);
    const auto shown = text();
    EXPECT_TRUE(carouselTextContains(shown, "label textLabel: Tap again to activate\n")) << shown;
    const ui::Rect tooltip = screen->tapToActivateTooltipView->frame();
    const ui::Rect ring = screen->lightSourceSelectionCircle->frame();
    // 60 high, centred horizontally on the ring, with its bottom at the top of the ring.
    EXPECT_EQ(tooltip.height(), 60);
    EXPECT_EQ(tooltip.midX(), ring.midX());
    EXPECT_EQ(tooltip.maxY(), ring.midY() - ring.height() / 2) << "just above the ring";

    // With the strip open, the menu button closes it and activates the highlighted source, stores
    // its key and records the change event and the user property.
    ASSERT_TRUE(window->tap(*screen->lightSourceMenuButton));
    env.advanceBy(0.3);
    EXPECT_TRUE(screen->isLightSourcesHidden);
    EXPECT_EQ(Core::shared().activeLightSource().key, "hps_de");
    EXPECT_EQ(foundation::UserDefaults::standard().string(keys::activeLightSource), "hps_de");
    EXPECT_EQ(events(AnalyticsService::EVENT_LIGHT_SOURCE_CHANGED),
              std::vector<std::string>{R"({"Light Source":"hps_de"})"});
    std::string property;
    // Keeps the last people-set value for the light-source property.
    for (const auto& [name, value] : analytics::ProductAnalytics::shared().peopleSetCalls()) {
        if (name == AnalyticsService::STATE_LIGHT_SOURCE) property = value.dump();
    }
    EXPECT_EQ(property, R"("hps_de")");
    EXPECT_EQ(screen->tapToActivateTooltipView->superview(), nullptr) << "the tooltip goes with the carousel";
    const auto closed = text();
    EXPECT_TRUE(carouselTextContains(closed, "button lightSourceMenuButton: (image hps-de)\n")) << closed;
    EXPECT_FALSE(carouselTextContains(closed, "card: ")) << closed;

    measure(10000);
    EXPECT_EQ(Core::shared().ppfd, 10000 * hpsDe.luxToPpfdFactor);
    EXPECT_TRUE(carouselTextContains(text(), "label measurementValueLabel: " + formatPpfdValue(10000 * hpsDe.luxToPpfdFactor) + "\n"))
        << text();
}

// A card reused for another light source sizes its subtitle for its own text within the card:
// sized from the text it showed before, "White/blue" was left 22 points wide and cut.
TEST_F(CarouselTest, AReusedCardSizesItsSubtitleForItsOwnText) {
    show("hps");
    tapMenu();
    // From item 3 the drags reach 8, 13, 5 and then 3 again, so cards leave the strip and come
    // back reused for other light sources.
    for (const double by : {5 * 88.0, 5 * 88.0, -8 * 88.0, -2 * 88.0}) {
        carousel().drag({by, 0}, {0, 0});
        env.advanceBy(1);
        for (const auto& visible : carousel().visibleCells()) {
            auto card = std::dynamic_pointer_cast<LightSourceCollectionViewCell>(visible);
            ASSERT_TRUE(card);
            const auto& subtitle = *card->subtitleLabel;
            const double width = card->contentView()->bounds().width();
            // The size the subtitle needs within the card's width, height unbounded.
            const ui::Size needed = subtitle.sizeThatFits({width, 1e9});
            // Half a point of tolerance for rounding.
            EXPECT_GE(subtitle.frame().width(), needed.width - 0.5) << *subtitle.text() << " after a drag by " << by;
            EXPECT_GE(subtitle.frame().height(), needed.height - 0.5) << *subtitle.text() << " after a drag by " << by;
            EXPECT_LE(subtitle.frame().width(), width + 0.5) << *subtitle.text();
        }
    }
}

TEST_F(CarouselTest, ADragLetGoExactlyOnAnItemTakesItWithoutDeceleration) {
    show("hps");
    tapMenu();
    const auto before = selectionHaptics();
    // Exactly two pitches at zero velocity: from item 3 to item 5, with nothing left to
    // decelerate.
    carousel().drag({2 * 88, 0}, {0, 0});
    EXPECT_FALSE(carousel().isDecelerating());
    EXPECT_EQ(centredItem(), 5);
    EXPECT_EQ(screen->currentLightSource.key, "fl_warm") << "the item in the ring, at once";
    EXPECT_EQ(selectionHaptics(), before + 1);

    ASSERT_TRUE(window->tap(*screen->lightSourceMenuButton));
    env.advanceBy(0.3);
    EXPECT_EQ(Core::shared().activeLightSource().key, "fl_warm") << "the menu activates the centred card";
}

TEST_F(CarouselTest, TappingACellHighlightsItAndTappingItAgainActivatesIt) {
    show("cfl");
    tapMenu();
    // With cfl centred at item 7, item 8 is in sight.
    ASSERT_TRUE(cell(8));
    const auto before = selectionHaptics();
    // The first tap highlights the card and scrolls it to the middle.
    ASSERT_TRUE(window->tap(*cell(8)));
    env.advanceBy(0.3);
    EXPECT_EQ(screen->currentLightSource.key, "cfl_blue");
    EXPECT_EQ(centredItem(), 8) << "scrolled to the middle";
    EXPECT_EQ(selectionHaptics(), before + 1);
    EXPECT_EQ(Core::shared().activeLightSource().key, "cfl") << "highlighted only";
    EXPECT_FALSE(screen->isLightSourcesHidden);

    const auto impacts = ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium);
    // A tap on the centred card activates it, with one medium impact, and closes the strip.
    ASSERT_TRUE(window->tap(*cell(8)));
    env.advanceBy(0.3);
    EXPECT_EQ(ui::HapticRecorder::shared().impacts(ui::ImpactStyle::medium), impacts + 1);
    EXPECT_TRUE(screen->isLightSourcesHidden);
    EXPECT_EQ(Core::shared().activeLightSource().key, "cfl_blue");
    EXPECT_TRUE(carouselTextContains(text(), "button lightSourceMenuButton: (image cfl-blue)\n")) << text();

    // Activating the light source that is already active is reported too.
    tapMenu();
    // Opening, then closing, activates the current source again and records a second change event.
    tapMenu();
    EXPECT_EQ(events(AnalyticsService::EVENT_LIGHT_SOURCE_CHANGED).size(), 2u);
}

TEST_F(CarouselTest, DuringTheSwipeStepATapOnTheCurrentCellDoesNothing) {
    show("cfl");
    tapMenu();
    // Set by hand; in this step a tap on the centred card is ignored.
    screen->currentOnboardingStep = OnboardingStep::SWIPE_TO_SEE_ALL_LIGHT_SOURCES;
    const auto haptics = ui::HapticRecorder::shared().events().size();
    screen->lightSourceCellTapped("cfl");
    env.advanceBy(0.3);
    EXPECT_FALSE(screen->isLightSourcesHidden);
    EXPECT_EQ(ui::HapticRecorder::shared().events().size(), haptics) << "not even a haptic";
}

TEST_F(CarouselTest, ClosingWithoutActivatingDropsTheHighlightedLightSource) {
    show("hps");
    tapMenu();
    carousel().drag({88, 0}, {0.5, 0});
    env.advanceBy(0.3);
    ASSERT_EQ(screen->currentLightSource.key, "hps_de");
    // A traits change closes the open carousel, and the highlighted hps_de gives way to the active
    // hps again.
    window->traitsChanged(std::nullopt);
    env.advanceBy(0.3);
    EXPECT_TRUE(screen->isLightSourcesHidden);
    EXPECT_EQ(screen->currentLightSource.key, "hps");
    EXPECT_EQ(Core::shared().activeLightSource().key, "hps");
    EXPECT_TRUE(carouselTextContains(text(), "button lightSourceMenuButton: (image hps)\n")) << text();
    screen->hideLightSources();  // closing twice changes nothing
    EXPECT_EQ(screen->currentLightSource.key, "hps");

    // Seven seconds on, no tooltip: the carousel is closed.
    env.advanceBy(7.5);
    EXPECT_FALSE(carouselTextContains(text(), "Tap again to activate")) << text();
}

TEST_F(CarouselTest, TheTooltipWaitsForTheLastReportAndOnlyForAnotherLightSource) {
    show("hps");
    tapMenu();
    // Reports at 0 s and 5 s: the tooltip comes 7 s after the second.
    screen->carouselCenteredIndexChanged(4);
    env.advanceBy(5);
    screen->carouselCenteredIndexChanged(4);
    // 6.9 after the second report: none yet; 0.1 more reaches 7.
    env.advanceBy(6.9);
    EXPECT_FALSE(screen->tapToActivateTooltipView);
    env.advanceBy(0.1);
    ASSERT_TRUE(screen->tapToActivateTooltipView);
    auto first = screen->tapToActivateTooltipView;
    // A further report while the tooltip is up leaves it in place.
    screen->carouselCenteredIndexChanged(4);
    env.advanceBy(7);
    EXPECT_EQ(screen->tapToActivateTooltipView, first) << "no second tooltip while one is up";

    struct Case {
        int index;
        bool walkthroughSeen;
        const char* why;
    };
    for (const Case& c : {Case{3, true, "the active light source"}, Case{16, true, "past the last item"},
                          Case{-1, true, "before the first item"}, Case{4, false, "before the walkthrough was seen"}}) {
        // Each case closes and reopens the carousel with no tooltip, so any tooltip can only come
        // from the report made here.
        screen->hideLightSources();
        screen->tapToActivateTooltipView.reset();
        foundation::UserDefaults::standard().setBool(keys::hasViewedWalkthrough, c.walkthroughSeen);
        screen->showLightSources();
        env.drain();  // the strip's own reports first
        screen->carouselCenteredIndexChanged(c.index);
        env.advanceBy(7.5);
        // None of these cases brings a tooltip: the active source, indexes outside 0 to 15, or a
        // walkthrough not yet seen.
        EXPECT_FALSE(screen->tapToActivateTooltipView) << c.why;
    }
}

TEST_F(CarouselTest, AScrollThatEndsWhileClosedOrOutsideTheItemsChangesNothing) {
    show("hps");
    // A scroll that ends while the strip is closed is ignored.
    screen->scrolledLightSourceIndex = 9;
    screen->carouselScrollEnded();
    EXPECT_EQ(screen->currentLightSource.key, "hps") << "closed";

    tapMenu();
    const auto before = selectionHaptics();
    // −2 and 16 lie outside items 0 to 15: no change and no haptic.
    for (int index : {-2, 16}) {
        screen->scrolledLightSourceIndex = index;
        screen->carouselScrollEnded();
        EXPECT_EQ(screen->currentLightSource.key, "hps") << index;
    }
    EXPECT_EQ(selectionHaptics(), before);
    screen->scrolledLightSourceIndex = 9;
    screen->carouselScrollEnded();
    EXPECT_EQ(screen->currentLightSource.key, "cmh_3000k") << "the carousel's order, not the catalogue's";
}

TEST_F(CarouselTest, AStoredUnknownLightSourceKeyReadsAsTheDefaultAndIsKeptUntilAnotherIsChosen) {
    // A key no light source has, stored before the launch.
    foundation::UserDefaults::standard().setString(keys::activeLightSource, "laser");
    relaunch();
    show();
    // The default is cfl, item 7 in the carousel.
    EXPECT_EQ(Core::shared().activeLightSource().key, "cfl");
    EXPECT_TRUE(carouselTextContains(text(), "button lightSourceMenuButton: (image cfl-red)\n")) << text();
    tapMenu();
    EXPECT_EQ(centredItem(), 7);
    EXPECT_TRUE(analytics::CrashReporter::shared().lines().empty()) << "nothing to report: the default is known";
    EXPECT_EQ(foundation::UserDefaults::standard().string(keys::activeLightSource), "laser")
        << "only choosing a light source replaces the stored one";
}

TEST_F(CarouselTest, AStoredLightSourceKeyOfTheWrongTypeReadsAsTheDefaultAndIsKept) {
    // An integer stored where a key string is read.
    foundation::UserDefaults::standard().setInteger(keys::activeLightSource, 7);
    relaunch();
    show();
    EXPECT_EQ(Core::shared().activeLightSource().key, "cfl");
    EXPECT_TRUE(carouselTextContains(text(), "button lightSourceMenuButton: (image cfl-red)\n")) << text();
    // The stored integer stays untouched.
    EXPECT_EQ(foundation::UserDefaults::standard().integer(keys::activeLightSource), 7);
}

}  // namespace
}  // namespace vantelo
