// The scene helpers' one way of placing what a phone with a 20-point status bar shows below it.
#include "vantelo/support/SceneBuilding.h"

#include <gtest/gtest.h>

#include "platform/device/ModelCatalogue.h"
#include "platform/ui/Screen.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/TestEnvironment.h"

namespace vantelo::test {
namespace {

TEST(SceneBuildingTest, APlaceBelowTheStatusBarKeepsItsDistanceBelowTheSafeAreaOnEveryModel) {
    TestEnvironment env;
    int models = 0;
    for (const auto& model : device::ModelCatalogue::shared().all()) {
        if (!ui::Screen::main().setDisplayOf(model)) continue;
        ++models;
        auto screen = std::make_shared<ui::ViewController>();
        auto window = showInKeyWindow(screen);
        const ui::EdgeInsets safe = ui::Screen::main().safeAreaInsets();
        window->setSafeAreaInsets(safe);
        env.drain();
        EXPECT_EQ(scene::belowStatusBar(64, *screen->view()) - safe.top, 64 - 20) << model.displayName;
        closeKeyWindow(window);
    }
    EXPECT_GT(models, 0);
}

// What a root places from its own safe area, and a view over it, move with a change of the
// window's safe area: below a status bar's top, above the home indicator, or to the bottom edge.
TEST(SceneBuildingTest, WhatARootPlacesFollowsItsSafeAreaWhenItLaysOut) {
    TestEnvironment env;
    usePhoneScreen();
    auto screen = std::make_shared<ui::ViewController>();
    auto root = std::make_shared<scene::PlacedFromSafeArea<>>(ui::Screen::main().bounds());
    screen->setView(root);
    auto top = scene::add(*root, std::make_shared<ui::View>(), {0, 0, 10, 10});
    auto bottom = scene::add(*root, std::make_shared<ui::View>(), {0, 0, 10, 10});
    root->place = [top, bottom](ui::View& view) {
        scene::setTop(*top, scene::belowStatusBar(64, view));
        scene::setTop(*bottom, scene::safeBottom(view) - 80);
    };
    auto aboveIndicator = std::make_shared<scene::OverSafeArea<ui::View>>(root->bounds());
    aboveIndicator->bottomGap = 16;
    root->addSubview(aboveIndicator);
    auto toTheEdge = std::make_shared<scene::OverSafeArea<ui::View>>(root->bounds());
    toTheEdge->reachesBottomEdge = true;
    root->addSubview(toTheEdge);
    auto window = showInKeyWindow(screen);
    struct Row {
        ui::EdgeInsets safe;
        double top, bottom;
    };
    for (const Row& row : {Row{{20, 0, 0, 0}, 64, 764}, Row{{47, 0, 34, 0}, 91, 730}, Row{{62, 0, 34, 0}, 106, 730}}) {
        window->setSafeAreaInsets(row.safe);
        env.drain();
        EXPECT_EQ(top->frame().minY(), row.top) << row.safe.top;
        EXPECT_EQ(bottom->frame().minY(), row.bottom) << row.safe.top;
        EXPECT_EQ(aboveIndicator->frame(), (ui::Rect{0, row.safe.top, 390, 844 - row.safe.top - row.safe.bottom - 16})) << row.safe.top;
        EXPECT_EQ(toTheEdge->frame(), (ui::Rect{0, row.safe.top, 390, 844 - row.safe.top})) << row.safe.top;
    }
    closeKeyWindow(window);
}

}  // namespace
}  // namespace vantelo::test
