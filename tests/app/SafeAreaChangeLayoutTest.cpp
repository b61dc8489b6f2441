// Every screen lays out from the safe area its views have when they lay out (platform/ui/README.md,
// "Laying out a screen", rule 1), never from one read while it was built, while a step began or
// from the screen: each stop a person reaches through the touch console is reached twice, once in
// a window whose safe area changes after the screen was built and shown (as a status bar that
// grows during a call, or a rotation, changes it) and once in a window that had the final safe
// area from the start; after the layout pass every view shown lies in the same place in both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/foundation/NumberText.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/TypeName.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/app/LayoutJourney.h"
#include "tests/support/TestEnvironment.h"

namespace app::layout {
namespace {

// A model whose safe area changes, from the one its display gives to `changedTo`.
struct SafeAreaChange {
    std::string model;
    ui::EdgeInsets changedTo;

    friend void PrintTo(const SafeAreaChange& c, std::ostream* out) {
        *out << c.model << " to " << c.changedTo.top << " / " << c.changedTo.bottom;
    }
};

// A stop: the settings stored before the program starts and the commands that reach it.
struct Stop {
    std::string name;
    std::function<void(foundation::UserDefaults&)> settings;
    std::vector<std::string> commands;
};

// Terms accepted: the walkthrough comes next.
void termsAccepted(foundation::UserDefaults& defaults) { defaults.setBool("hasAcceptedTerms", true); }

std::vector<Stop> stops() {
    const std::vector<std::string> settings{"tap settingsButton", "wait 1"};
    const auto then = [](std::vector<std::string> first, const std::vector<std::string>& more) {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    };
    const auto walkthrough = then({"wait 1"}, {"tap onboardingActionButton", "wait 2"});
    const auto accessory = then(settings, {"tap diffuserTypeLabel", "wait 1", "tap seldrakeDiffuserButton", "wait 1",
                                           tapText("settings.accessory_placement_help.workflow"), "wait 1"});
    return {
        {"the terms", {}, {"wait 1"}},
        {"the walkthrough's camera step", termsAccepted, {"wait 1"}},
        {"the walkthrough's swipe step", termsAccepted, walkthrough},
        {"the walkthrough's light-source step", termsAccepted, then(walkthrough, {"swipe left", "wait 1"})},
        {"the walkthrough's carousel", termsAccepted, then(walkthrough, {"swipe left", "wait 1", "tap lightSourceMenuButton", "wait 1"})},
        {"the hold tip", returningUser(1), {"wait 1"}},
        {"the main screen", returningUser(3), {"wait 1"}},
        {"the carousel", returningUser(3), {"tap lightSourceMenuButton", "wait 1"}},
        {"the measurement information", returningUser(3), {"tap measurementInfoButton", "wait 1"}},
        {"the settings", returningUser(3), settings},
        {"the walkthrough from the settings", returningUser(3),
         then(settings, {"swipe up", "wait 1", "tap onboardingWorkflowView", "wait 2", "tap onboardingActionButton", "wait 2"})},
        {"the guides", returningUser(3), {"tap infoButton", "wait 1"}},
        {"the calibration's information", returningUser(3), then(settings, {"tap calibrateWorkflowView", "wait 1"})},
        {"the calibration's first page", returningUser(3),
         then(settings, {"tap calibrateWorkflowView", "wait 1", "tap gotItButton", "wait 1", "tap meterCalibrationWorkflowView", "wait 1"})},
        {"the diffuser selection", returningUser(3), then(settings, {"tap diffuserTypeLabel", "wait 1"})},
        {"the accessory's placement", returningUser(3), accessory},
        {"the crosshairs", returningUser(3), then(accessory, {"tap primaryButton", "wait 1"})},
    };
}

// Where every view shown in `view`'s tree lies in the window, a line each, named by the path of
// outlet names (or classes) from the window down.
void collectFrames(const ui::View& view, const std::string& path, std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (const auto& child : view.subviews()) {
        if (child->isHidden() || child->alpha() < 0.01) continue;
        std::string name = child->outletName().empty() ? ui::shortTypeName(typeid(*child)) : child->outletName();
        const auto same = std::count(names.begin(), names.end(), name);
        names.push_back(name);
        if (same > 0) name += "#" + std::to_string(same + 1);
        const std::string childPath = path + "/" + name;
        const ui::Rect f = child->frameInWindow();
        const auto at = [](double value) { return foundation::describe(std::round(value * 100) / 100); };
        lines.push_back(childPath + " (" + at(f.minX()) + ", " + at(f.minY()) + ", " + at(f.width()) + ", " + at(f.height()) + ")");
        collectFrames(*child, childPath, lines);
    }
}

struct Shown {
    std::vector<std::string> frames;
    std::string snapshot;
};

// The program on `change.model`, the stop reached, and the window's safe area changed after it
// (`changeAfter`) or set to the final one before the program starts; what is shown once laid out.
Shown reach(const SafeAreaChange& change, const Stop& stop, bool changeAfter) {
    vantelo::test::TestEnvironment env;
    const Configuration configuration{change.model, "en"};
    LayoutJourney journey(env, configuration, stop.settings, {}, [&] {
        if (!changeAfter) ui::Screen::main().setSafeAreaInsets(change.changedTo);
    });
    journey.perform(stop.name, stop.commands);
    auto window = ui::Application::shared().keyWindow();
    if (!window) {
        ADD_FAILURE() << stop.name << ": no window";
        return {};
    }
    // The same time passes in both runs, so that what time brings (a tooltip, a reading) is the same.
    if (changeAfter) window->setSafeAreaInsets(change.changedTo);
    journey.perform(stop.name, {"wait 1"});
    EXPECT_TRUE(window->safeAreaInsets() == change.changedTo);
    Shown shown;
    collectFrames(*window, "", shown.frames);
    shown.snapshot = ui::textSnapshot(*window, true);
    return shown;
}

// The lines of `a` that `b` lacks.
std::string missingFrom(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> sortedA = a, sortedB = b, missing;
    std::sort(sortedA.begin(), sortedA.end());
    std::sort(sortedB.begin(), sortedB.end());
    std::set_difference(sortedA.begin(), sortedA.end(), sortedB.begin(), sortedB.end(), std::back_inserter(missing));
    std::string text;
    for (const auto& line : missing) text += "  " + line + "\n";
    return text;
}

class SafeAreaChangeLayoutTest : public ::testing::TestWithParam<SafeAreaChange> {};

TEST_P(SafeAreaChangeLayoutTest, EveryScreenLaysOutFromTheSafeAreaItHasWhenItLaysOut) {
    for (const auto& stop : stops()) {
        SCOPED_TRACE(stop.name);
        const Shown changed = reach(GetParam(), stop, true);
        const Shown direct = reach(GetParam(), stop, false);
        EXPECT_FALSE(direct.frames.empty());
        EXPECT_TRUE(changed.frames == direct.frames)
            << stop.name << ": after the change of the safe area the views lie at\n"
            << missingFrom(changed.frames, direct.frames) << "where, in that safe area from the start, they lie at\n"
            << missingFrom(direct.frames, changed.frames) << "after the change:\n"
            << changed.snapshot << "\nfrom the start:\n"
            << direct.snapshot;
    }
}

// A phone with a home button whose status bar grows to 40 points during a call, and a notched one
// whose safe area shrinks to a plain status bar's (the crosshairs start from it: this model's
// camera place is not known).
INSTANTIATE_TEST_SUITE_P(EveryKindOfTop, SafeAreaChangeLayoutTest,
                         ::testing::Values(SafeAreaChange{"iPhone 8", {40, 0, 0, 0}}, SafeAreaChange{"iPhone 15", {20, 0, 0, 0}}),
                         [](const ::testing::TestParamInfo<SafeAreaChange>& info) {
                             std::string name;
                             for (char c : info.param.model) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
}  // namespace app::layout
