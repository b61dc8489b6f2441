// The three heights at which screens change their layout, against the displays of the models.
#include "vantelo/support/ScreenHeights.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/device/ModelCatalogue.h"
#include "platform/ui/Screen.h"
#include "tests/support/TestEnvironment.h"

namespace vantelo::test {
namespace {

// One row per model: the display name looked up in the catalogue, then whether the screen counts
// as at least each of the three heights. The heights in the comments below put each threshold
// between two neighbours: the short one passes at 667 but not at 568, the roomy one at 736 but not
// at 667, and the tall one at 812 but not at 736.
struct HeightCase {
    const char* model;
    bool atLeastShort, atLeastRoomy, atLeastTall;
};

class ScreenHeightsTest : public ::testing::TestWithParam<HeightCase> {
protected:
    TestEnvironment env;
};

TEST_P(ScreenHeightsTest, TheFullHeightOfTheScreenSortsTheModels) {
    const auto& c = GetParam();
    // The display is set through the catalogue's model, and the case stops if it cannot be set, so
    // the expectations never run against the display a previous case left.
    ASSERT_TRUE(ui::Screen::main().setDisplayOf(*device::ModelCatalogue::shared().byDisplayName(c.model)));
    EXPECT_EQ(screenIsAtLeast(kShortScreenHeight), c.atLeastShort);
    EXPECT_EQ(screenIsAtLeast(kRoomyScreenHeight), c.atLeastRoomy);
    EXPECT_EQ(screenIsAtLeast(kTallScreenHeight), c.atLeastTall);
}

// The iPad row checks that a screen far taller than every threshold passes all three.
INSTANTIATE_TEST_SUITE_P(Models, ScreenHeightsTest,
                         ::testing::Values(HeightCase{"iPhone SE", false, false, false},    // 568
                                           HeightCase{"iPhone 8", true, false, false},      // 667
                                           HeightCase{"iPhone 8 Plus", true, true, false},  // 736
                                           HeightCase{"iPhone X", true, true, true},        // 812
                                           HeightCase{"iPad 2", true, true, true}),         // 1024
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character is dropped: "iPhone 8 Plus" becomes "iPhone8Plus".
                             std::string name;
                             for (char ch : std::string(info.param.model)) {
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             }
                             return name;
                         });

}  // namespace
}  // namespace vantelo::test
