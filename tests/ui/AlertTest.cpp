/*
 * Tests alerts, action sheets and share sheets presented on a shown root controller. Each presents
 * with root->present, runs env.drain so the presentation completes, then acts through the
 * controller or by tapping window points worked out from row heights of 44 on a 667-point screen,
 * and checks handlers, text snapshots, the pasteboard and that the root has nothing presented
 * afterwards. The layout test instead uses the smallest screen with a status bar inset and
 * messages of varying length.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextSnapshot.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::AlertAction;
using ui::AlertController;

class AlertTest : public ShownRootTest {
public:
    // Drains after presenting so the presented controller is on screen before the test acts on it.
    void presentOnRoot(const std::shared_ptr<ui::ViewController>& presented) {
        root->present(presented, true);
        env.drain();
    }
};

TEST_F(AlertTest, ChoosingAnActionClosesTheAlertBeforeItsHandlerRuns) {
    auto alert = AlertController::make("Vantelo Connect", std::nullopt, AlertController::Style::alert);
    alert->addTextField([](ui::TextField& field) {
        field.setPlaceholder("Enter Connect ID");
        field.setKeyboardType(ui::KeyboardType::numberPad);
    });
    std::optional<std::string> entered;
    // Starts at root, not null, so a null afterwards shows the handler ran after the alert was
    // dismissed.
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
    // No action carries that title, so the tap is refused and the alert stays up for the next tap.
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
    // The box, a row for each text and each action, in the middle of the screen.
    window->tap({187, (667 - 4 * 44) / 2.0 + 2 * 44 + 10});
    // The tapped point is y = (667 - 176) / 2 + 88 + 10 = 343.5, ten points into the Reset row;
    // the handler runs during the tap, while the alert leaves the snapshot only after the drain.
    EXPECT_EQ(resets, 1);
    env.drain();
    EXPECT_EQ(ui::textSnapshot(*window), "[LoggingController]\n");
}

// On the smallest phone, under its status bar, with texts of many lines: the box grows with its
// texts, an alert sits in the middle of the safe area and an action sheet along its bottom, and a
// message longer than the screen scrolls above the buttons, which stay where a finger reaches them.
class AlertLayoutTest : public UiTest {};

// Three cases: an alert and an action sheet with a 120-character message, and an alert with 3000
// characters, a message taller than the 568-point screen.
TEST_F(AlertLayoutTest, TheBoxGrowsWithItsTextsAndKeepsItsButtonsInTheSafeArea) {
    struct Case {
        AlertController::Style style;
        int messageCharacters;
    };
    for (const Case c : {Case{AlertController::Style::alert, 120}, Case{AlertController::Style::actionSheet, 120},
                         Case{AlertController::Style::alert, 3000}}) {
        // Screen size and insets are set again before each case's root and window are shown.
        ui::Screen::main().setBounds({0, 0, 320, 568});
        ui::Screen::main().setSafeAreaInsets({20, 0, 0, 0});
        auto root = controller("Root");
        auto window = show(root);
        auto alert = AlertController::make("A question of some length for the box", std::string(c.messageCharacters, 'm'),
                                           c.style);
        int chosen = 0;
        alert->addAction(AlertAction::make("Reset", AlertAction::Style::destructive, [&](AlertAction&) { ++chosen; }));
        alert->addAction(AlertAction::make("Cancel", AlertAction::Style::cancel));
        root->present(alert, true);
        env.drain();
        // Each layout problem becomes a failure tagged with the message length of its case.
        for (const auto& problem : ui::layoutProblems(*window)) ADD_FAILURE() << c.messageCharacters << ": " << problem.description;
        // Taps one 44-point row above the middle of the alert view's last subview; chosen reaching
        // 1 shows that point hit Reset in every case.
        ASSERT_TRUE(window->tap({160, alert->view()->subviews().back()->frameInWindow().midY() - 44}));
        EXPECT_EQ(chosen, 1) << c.messageCharacters;
        env.drain();
        // Dropping the root ends this case's window before the next case shows a new one.
        window->setRootViewController(nullptr);
    }
}

TEST_F(AlertTest, ActionSheetsCarryTheirPopoverAnchor) {
    auto sheet = AlertController::make(std::nullopt, std::nullopt, AlertController::Style::actionSheet);
    sheet->popoverPresentationController()->setSourceView(root->view());
    sheet->popoverPresentationController()->setSourceRect({10, 603, 100, 44});
    // Text fields belong to alerts only, so on an action sheet the call adds nothing.
    sheet->addTextField();  // alerts only
    EXPECT_TRUE(sheet->textFields().empty());
    EXPECT_EQ(sheet->popoverPresentationController()->sourceView(), root->view());
    EXPECT_EQ(sheet->popoverPresentationController()->sourceRect(), (ui::Rect{10, 603, 100, 44}));
}

// A share sheet of "Try Vantelo" without AirDrop, presented on the root screen; each completion
// (activity, completed) is added to `results`.
using ShareResults = std::vector<std::pair<std::optional<std::string>, bool>>;
// results is captured by reference, so it must outlive any completion of the returned sheet.
std::shared_ptr<ui::ActivityViewController> presentShareSheet(AlertTest& test, ShareResults& results) {
    auto share = std::make_shared<ui::ActivityViewController>(std::vector<std::string>{"Try Vantelo"});
    share->setExcludedActivityTypes({ui::ActivityViewController::airDrop});
    share->setCompletionWithItemsHandler(
        [&results](std::optional<std::string> type, bool completed) { results.emplace_back(type, completed); });
    test.presentOnRoot(share);
    return share;
}

TEST_F(AlertTest, TheShareSheetCompletesOnceAPersonChoosesAndRefusesExcludedActivities) {
    ShareResults results;
    auto share = presentShareSheet(*this, results);
    // AirDrop was excluded, so completing with it is refused and records nothing.
    EXPECT_FALSE(share->complete(ui::ActivityViewController::airDrop, true));
    EXPECT_TRUE(share->complete(ui::ActivityViewController::message, true));
    env.drain();
    // Exactly one completion, the Message one, and the sheet is dismissed after the drain.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].first, ui::ActivityViewController::message);
    EXPECT_TRUE(results[0].second);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// A person at the touch console has only the window: the sheet must show what it shares and
// offer its activities and a way out there.
TEST_F(AlertTest, TheShareSheetShowsInTheSnapshotAndIsAnsweredThroughTheWindow) {
    struct Case {
        std::string tapped;
        std::optional<std::string> activity;
        bool completed;
        std::optional<std::string> pasted;
    };
    const Case cases[] = {
        {"Message", ui::ActivityViewController::message, true, std::nullopt},
        {"Copy", ui::ActivityViewController::copyToPasteboard, true, "Try Vantelo"},
        {"Cancel", std::nullopt, false, std::nullopt},
    };
    // Six rows of 44 points along the bottom of the 667-point screen: the item, then the buttons.
    const auto rowCentre = [](int row) { return 667 - 6 * 44 + row * 44 + 22.0; };
    // With rowCentre, Message (row 1) is tapped at y 469, Copy (row 3) at 557 and Cancel (row 5)
    // at 645; row 0 is the shared item.
    const std::map<std::string, int> buttonRows{{"Message", 1}, {"Copy", 3}, {"Cancel", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tapped);
        // Cleared before each case, so only Copy leaves "Try Vantelo" on the pasteboard and the
        // other cases expect nothing.
        ui::Pasteboard::general().setString(std::nullopt);
        ShareResults results;
        presentShareSheet(*this, results);
        const std::string snapshot = ui::textSnapshot(*window);
        EXPECT_NE(snapshot.find("  label item: Try Vantelo\n"
                                "  button activity: Message\n"
                                "  button activity: Mail\n"
                                "  button activity: Copy\n"
                                "  button activity: Add to Reading List\n"
                                "  button cancel: Cancel\n"),
                  std::string::npos)
            << snapshot;
        EXPECT_EQ(snapshot.find("AirDrop"), std::string::npos) << "an excluded activity is not offered";

        // Cancel completes with no activity and false; the two activities complete with true.
        window->tap({187, rowCentre(buttonRows.at(c.tapped))});
        env.drain();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].first, c.activity);
        EXPECT_EQ(results[0].second, c.completed);
        EXPECT_EQ(ui::Pasteboard::general().string(), c.pasted);
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}

}  // namespace
}  // namespace vantelo::test
