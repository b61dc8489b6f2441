// Sheets and the screens over them laid out from their own safe area, driven through the touch
// console on the models where they went wrong: the ✕ of a sheet level on every model, the
// diffuser-required sheet's buttons in sight, the settings' rows closed up around hidden ones, and
// the system's screens inside the safe area.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/app/LayoutJourney.h"
#include "tests/support/TestEnvironment.h"

namespace app::layout {
namespace {

constexpr double kCrossBelowSheetTop = 16;  // points

struct Sheet {
    std::string name;
    std::string model;
    std::int64_t opens;                 // the accessory promotion comes at the fifth
    std::vector<std::string> commands;  // from the main screen to the sheet
    std::string cross;                  // the ✕'s name
};

void PrintTo(const Sheet& sheet, std::ostream* out) { *out << sheet.name << " on the " << sheet.model; }

class CloseButtonTest : public ::testing::TestWithParam<Sheet> {
protected:
    vantelo::test::TestEnvironment env;
};

// On a home-button phone, a notched one and the tallest, the sheet's ✕ lies as far below the
// sheet's top edge.
TEST_P(CloseButtonTest, TheCrossLiesLevelBelowTheSheetsTop) {
    const auto& sheet = GetParam();
    LayoutJourney journey(env, {sheet.model, "en"}, returningUser(3, sheet.opens));
    journey.perform(sheet.name, sheet.commands);
    auto screen = frontScreen();
    auto close = namedIn(screen, sheet.cross);
    ASSERT_TRUE(close) << journey.screenText();
    EXPECT_EQ(close->frameInWindow().minY() - screen->frameInWindow().minY(), kCrossBelowSheetTop)
        << journey.screenText();
}

std::vector<Sheet> everySheetOnThreeModels() {
    const std::vector<Sheet> sheets{
        {"the calibration information", "", 2, {"tap settingsButton", "wait 1", "tap Calibrate", "wait 1"}, "closeButton"},
        {"the accessory promotion", "", 5, {}, "dismissButton"},
        {"the get-a-diffuser screen", "", 5, {"tap actionButton", "wait 1"}, "closeButton"},
    };
    std::vector<Sheet> all;
    for (const auto& sheet : sheets) {
        for (const char* model : {"iPhone 8", "iPhone 14", "iPhone 16 Pro Max"}) {
            all.push_back(sheet);
            all.back().model = model;
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(EverySheetKind, CloseButtonTest, ::testing::ValuesIn(everySheetOnThreeModels()));

// The diffuser-required sheet opened from the settings on a notched phone: its column starts at the
// sheet's top, not the status bar's height below it, so that "Learn more" lies whole above the
// home indicator.
TEST(DiffuserRequiredSheetTest, LearnMoreLiesInSightOnANotchedPhone) {
    vantelo::test::TestEnvironment env;
    LayoutJourney journey(env, {"iPhone 14", "en"}, returningUser(3));
    journey.perform("the diffuser required", {"tap settingsButton", "wait 1", "swipe up", "wait 1", "swipe up", "wait 1",
                                              "tap diffuserDetectionSwitch", "wait 2", "tap primaryButton", "wait 1"});
    auto learnMore = namedIn(frontScreen(), "learnMoreButton");
    ASSERT_TRUE(learnMore) << journey.screenText();
    auto window = ui::Application::shared().keyWindow();
    EXPECT_LE(learnMore->frameInWindow().maxY(), window->bounds().height() - window->safeAreaInsets().bottom) << journey.screenText();
}

// The calibration's kinds in a sheet on a notched phone: the column moves up to the sheet's top,
// and its how-to panel still reaches the screen's bottom edge, under the home indicator.
TEST(CalibrationKindsSheetTest, TheHowToPanelStillReachesTheBottomEdge) {
    vantelo::test::TestEnvironment env;
    LayoutJourney journey(env, {"iPhone 14", "en"}, returningUser(3));
    journey.perform("the calibration's kinds", {"tap settingsButton", "wait 1", "tap Calibrate", "wait 1", "tap gotItButton", "wait 1"});
    auto panel = namedIn(frontScreen(), "howToView");
    ASSERT_TRUE(panel) << journey.screenText();
    EXPECT_EQ(panel->frameInWindow().maxY(), ui::Application::shared().keyWindow()->bounds().height()) << journey.screenText();
}

// Where the last `show frames` printed the view of the first line that starts with `start`.
std::optional<ui::Rect> printedFrame(const std::string& printed, const std::string& start) {
    const auto screen = printed.rfind("after \"show frames\"");
    if (screen == std::string::npos) return std::nullopt;
    const auto line = printed.find("\n  " + start, screen);
    if (line == std::string::npos) return std::nullopt;
    const auto at = printed.find(" @ (", line);
    ui::Rect frame;
    if (at == std::string::npos ||
        std::sscanf(printed.c_str() + at, " @ (%lf,%lf %lf\xC3\x97%lf)", &frame.origin.x, &frame.origin.y, &frame.size.width,
                    &frame.size.height) != 4) {
        return std::nullopt;
    }
    return frame;
}

// The settings of a person with the paper diffuser, no calibration of their own, in English: the
// custom-calibration block, the accessory-placement row and the translation row are hidden, and
// the rows around them lie as far apart as any two rows (8 points), as `show frames` prints them.
TEST(SettingsColumnTest, HiddenRowsLeaveNoHoles) {
    vantelo::test::TestEnvironment env;
    LayoutJourney journey(env, {"iPhone 14", "en"}, returningUser(3));
    journey.perform("the settings", {"tap settingsButton", "wait 1", "show frames"});
    const std::string upper = journey.printed();
    journey.perform("the settings", {"swipe up", "wait 1", "swipe up", "wait 1", "show frames"});
    const std::string lower = journey.printed();
    struct Gap {
        std::string above, below;  // the lines of two views
        const std::string* printed;
        double points;  // from the top of the one to the top of the other
    };
    const Gap gaps[] = {
        // The calibration's row, then the unit's (each 56 points and 8 apart), then the diffuser's.
        {"view selectWorkflowButton: (tap)", "view diffuserWorkflowView: (tap)", &upper, 2 * (56 + 8)},
        {"view diffuserWorkflowView: (tap)", "view languageWorkflowView: (tap)", &upper, 56 + 8},
        {"label workflowLabel: Visit our website", "label workflowLabel: Send feedback", &lower, 56 + 8},
    };
    for (const auto& gap : gaps) {
        SCOPED_TRACE(gap.above + " / " + gap.below);
        const auto above = printedFrame(*gap.printed, gap.above);
        const auto below = printedFrame(*gap.printed, gap.below);
        ASSERT_TRUE(above && below) << *gap.printed;
        EXPECT_EQ(below->minY() - above->minY(), gap.points) << *gap.printed;
    }
}

// The system's screens the program stands in for, on a notched phone: the terms page's browser
// with Done below the sensor housing and the address in the lines it needs, and the share sheet
// within the screen's margins and above the home indicator.
TEST(SystemScreensTest, TheBrowserAndTheShareSheetKeepToTheSafeArea) {
    vantelo::test::TestEnvironment env;
    const struct {
        std::string name;
        std::int64_t opens;  // 0: the first start, on the terms
        std::vector<std::string> commands;
        std::vector<std::string> views;  // each inside the safe area
        double sideMargin;               // points at least from the safe area's sides
    } screens[] = {
        {"the terms page", 0, {"tap termsAndConditionsButton", "wait 1"}, {"done", "url"}, 0},
        {"the share sheet", 2, {"tap settingsButton", "wait 1", "swipe up", "wait 1", "swipe up", "wait 1", "tap \"Tell a friend\"", "wait 1"},
         {"item", "cancel"}, 16},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        LayoutJourney journey(env, {"iPhone 14", "en"}, screen.opens > 0 ? std::function<void(foundation::UserDefaults&)>(returningUser(3, screen.opens)) : nullptr);
        journey.perform(screen.name, screen.commands);
        auto window = ui::Application::shared().keyWindow();
        ui::EdgeInsets insets = window->safeAreaInsets();
        insets.left += screen.sideMargin;
        insets.right += screen.sideMargin;
        const ui::Rect safe = window->bounds().inset(insets);
        for (const auto& name : screen.views) {
            auto view = namedIn(frontScreen(), name);
            ASSERT_TRUE(view) << name << journey.screenText();
            const ui::Rect frame = view->frameInWindow();
            EXPECT_TRUE(frame.minX() >= safe.minX() && frame.maxX() <= safe.maxX() && frame.minY() >= safe.minY() &&
                        frame.maxY() <= safe.maxY())
                << name << " at " << frame.minX() << "," << frame.minY() << " " << frame.width() << "x" << frame.height();
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) {
                const double needed = label->textRect({0, 0, label->bounds().width(), 1e9}, 0).height();
                EXPECT_LE(needed, label->textRect(label->bounds(), label->numberOfLines()).height() + 0.5)
                    << name << ": " << label->text().value_or("");
            }
        }
    }
}

}  // namespace
}  // namespace app::layout
