// The scene helpers' one way of placing what a phone with a 20-point status bar shows below it.
#include "vantelo/support/SceneBuilding.h"

#include <gtest/gtest.h>

#include "platform/device/ModelCatalogue.h"
#include "platform/ui/Screen.h"
#include "tests/support/TestEnvironment.h"

namespace vantelo::test {
namespace {

TEST(SceneBuildingTest, APlaceBelowTheStatusBarKeepsItsDistanceBelowTheSafeAreaOnEveryModel) {
    TestEnvironment env;
    int models = 0;
    for (const auto& model : device::ModelCatalogue::shared().all()) {
        if (!ui::Screen::main().setDisplayOf(model)) continue;
        ++models;
        const double safeTop = ui::Screen::main().safeAreaInsets().top;
        EXPECT_EQ(scene::belowStatusBar(64) - safeTop, 64 - 20) << model.displayName;
        // In a scroll view over the safe area, the same place on the screen.
        EXPECT_EQ(safeTop + scene::belowStatusBar(72, safeTop), scene::belowStatusBar(72)) << model.displayName;
    }
    EXPECT_GT(models, 0);
}

}  // namespace
}  // namespace vantelo::test
