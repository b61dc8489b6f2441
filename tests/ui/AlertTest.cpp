#include <gtest/gtest.h>

#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextSnapshot.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::AlertAction;
using ui::AlertController;

using AlertTest = ShownRootTest;

TEST_F(AlertTest, ChoosingAnActionClosesTheAlertBeforeItsHandlerRuns) {
    auto alert = AlertController::make("Vantelo Connect", std::nullopt, AlertController::Style::alert);
    alert->addTextField([](ui::TextField& field) {
        field.setPlaceholder("Enter Connect ID");
        field.setKeyboardType(ui::KeyboardType::numberPad);
    });
    std::optional<std::string> entered;
    std::shared_ptr<ui::ViewController> presentedDuringHandler = root;
    auto connect = AlertAction::make("Connect", AlertAction::Style::defaultStyle, [&](AlertAction&) {
        entered = alert->textFields().front()->text();
        presentedDuringHandler = root->presentedViewController();
    });
    alert->addAction(connect);
    alert->addAction(AlertAction::make("Cancel", AlertAction::Style::cancel));
    alert->setPreferredAction(connect);
    root->present(alert, true);
    env.drain();
    alert->textFields().front()->setText("1234");
    EXPECT_FALSE(alert->tapAction("Nope"));
    EXPECT_TRUE(alert->tapAction("Connect"));
    EXPECT_EQ(entered, "1234");
    EXPECT_EQ(presentedDuringHandler, nullptr);
    EXPECT_FALSE(alert->tapAction("Cancel")) << "an alert is answered once";
}

TEST_F(AlertTest, AlertsShowInTheSnapshotAndCanBeTappedThroughTheWindow) {
    auto alert = AlertController::make("Are you sure?", "This resets the calibration.", AlertController::Style::alert);
    int resets = 0;
    alert->addAction(AlertAction::make("Reset", AlertAction::Style::destructive, [&](AlertAction&) { ++resets; }));
    alert->addAction(AlertAction::make("Cancel", AlertAction::Style::cancel));
    root->present(alert, true);
    env.drain();
    EXPECT_EQ(ui::textSnapshot(*window),
              "[LoggingController]\n"
              "[AlertController, over full screen]\n"
              "  label title: Are you sure?\n"
              "  label message: This resets the calibration.\n"
              "  button action: Reset\n"
              "  button action: Cancel\n");
    window->tap({187, 667 / 3.0 + 2 * 44 + 10});
    EXPECT_EQ(resets, 1);
    env.drain();
    EXPECT_EQ(ui::textSnapshot(*window), "[LoggingController]\n");
}

TEST_F(AlertTest, ActionSheetsCarryTheirPopoverAnchor) {
    auto sheet = AlertController::make(std::nullopt, std::nullopt, AlertController::Style::actionSheet);
    sheet->popoverPresentationController()->setSourceView(root->view());
    sheet->popoverPresentationController()->setSourceRect({10, 603, 100, 44});
    sheet->addTextField();  // alerts only
    EXPECT_TRUE(sheet->textFields().empty());
    EXPECT_EQ(sheet->popoverPresentationController()->sourceView(), root->view());
    EXPECT_EQ(sheet->popoverPresentationController()->sourceRect(), (ui::Rect{10, 603, 100, 44}));
}

TEST_F(AlertTest, TheShareSheetCompletesOnceAPersonChoosesAndRefusesExcludedActivities) {
    auto share = std::make_shared<ui::ActivityViewController>(std::vector<std::string>{"Try Vantelo"});
    share->setExcludedActivityTypes({ui::ActivityViewController::airDrop});
    std::vector<std::pair<std::optional<std::string>, bool>> results;
    share->setCompletionWithItemsHandler(
        [&](std::optional<std::string> type, bool completed) { results.emplace_back(type, completed); });
    root->present(share, true);
    env.drain();
    EXPECT_FALSE(share->complete(ui::ActivityViewController::airDrop, true));
    EXPECT_TRUE(share->complete(ui::ActivityViewController::message, true));
    env.drain();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].first, ui::ActivityViewController::message);
    EXPECT_TRUE(results[0].second);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace vantelo::test
