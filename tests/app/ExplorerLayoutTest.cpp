// Every state a person reaches, checked on every distinct display of the model catalogue in the
// eight languages (LayoutExplorer.h): the explorer taps, picks, swipes, types and waits its way
// through the screens, and the layout check (and the console's refusals of what it meant to use)
// must find nothing. A finding names the model, the language, the start state, the commands that
// reach it and the screen's frames.
//
// Exploring costs the program's start and a second or so of virtual time per command, so the
// search is bounded to fit the two-core CI: on the 4-inch phone in German (the smallest display
// and the longest texts) it starts from all five start states and goes on until it knows no
// untried action or has spent its commands; on every other display, in every language, it starts
// from the first start and a returning person and tries a few actions from each (the terms, the
// walkthrough, the main screen, the screens its buttons open), where a display's size and safe
// area change most. On every configuration the explorer sweeps each pager it comes to through all
// its pages, and goes the ways in to the pagers its bounds do not reach (the calibration's), so
// that a fault on a later page is found on every display and language where it shows.
// CMakeLists.txt splits the configurations over ctest entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "vantelo/main/TooltipView.h"
#include "tests/app/LayoutExplorer.h"
#include "tests/support/TestEnvironment.h"

namespace app::layout {
namespace {

// The configuration explored as deep as the bounds let it.
const Configuration kDeeplyExplored{"iPhone SE", "de"};

struct Tier {
    std::vector<StartState> starts;
    ExplorationBounds bounds;
};

Tier tierOf(const Configuration& configuration) {
    const auto& every = explorerStartStates();
    if (configuration.model == kDeeplyExplored.model && configuration.language == kDeeplyExplored.language) {
        return {every, {.commands = 300, .states = 400, .statesPerScreen = 16}};
    }
    // Four commands from each: the sweep turns the main screen's pages, which were most of what
    // eight commands did (the terms, their page, the walkthrough and the main screen, each page).
    return {{every[0], every[1]}, {.commands = 4, .states = 60, .statesPerScreen = 16}};
}

// The pagers whose pages lie further than the bounds of every configuration reach, and the way a
// returning person (the second start state of every tier) goes to their last page, by the buttons
// that lead on, checking each page on the way. Both kinds of the calibration, as the pages' texts
// differ between them; each from a start of its own, as the calibration's sheet does not always
// close with a swipe (on a short display its page's column takes the swipe).
std::vector<WayIn> waysIn() {
    const auto toTheLastPage = [](const std::string& kind) {
        return WayIn{1, {"tap settingsButton", "tap calibrateWorkflowView", "tap gotItButton", "tap " + kind, "tap nextButton",
                         "tap nextButton", "tap inputTextField", "type 1000", "tap nextButton"}};
    };
    return {toTheLastPage("meterCalibrationWorkflowView"), toTheLastPage("lightCalibrationWorkflowView")};
}

// The pagers every configuration must have checked on each page: the screens' heading, the page
// indicator's name and its number of pages.
struct PagerPages {
    const char* screen;
    const char* indicator;
    int pages;
};
const std::vector<PagerPages> kPagersCheckedEverywhere{
    {"[MainViewController", "paginationControl", 4},
    {"[CalibrationViewController", "pageControl", 4},
};

std::vector<Configuration> everyDisplayInEveryLanguage() {
    std::vector<Configuration> all;
    for (const auto& model : modelsWithDistinctDisplays()) {
        for (const auto& language : kLanguages) all.push_back({model, language});
    }
    return all;
}

class ExplorerLayoutTest : public ::testing::TestWithParam<Configuration> {};

// One exploration for each configuration, shared by the tests of this suite.
const Exploration& explorationOf(const Configuration& configuration) {
    static std::map<std::string, Exploration> explored;
    const std::string name = configuration.model + "/" + configuration.language;
    if (auto found = explored.find(name); found != explored.end()) return found->second;
    const auto tier = tierOf(configuration);
    return explored.emplace(name, explore(configuration, tier.starts, tier.bounds, waysIn())).first->second;
}

// One test for each configuration, so that a shard of the tests explores each configuration once.
// A fault on a pager's later page shows on some displays and languages only: each configuration
// checks every page of the main screen's and the calibration's pagers, however shallow its bounds.
TEST_P(ExplorerLayoutTest, EveryStateAPersonReachesPassesTheLayoutCheck) {
    const auto& configuration = GetParam();
    const auto& exploration = explorationOf(configuration);
    std::cout << configuration.model << " in " << configuration.language << ": " << exploration.states << " states, "
              << exploration.commands << " commands, " << exploration.starts << " starts\n";
    for (const auto& finding : exploration.findings) {
        ADD_FAILURE() << describe(configuration, finding);
    }
    for (const auto& refused : exploration.waysRefused) ADD_FAILURE() << "a way to a pager's pages was refused: " << refused;
    for (const auto& pager : kPagersCheckedEverywhere) {
        for (int page = 1; page <= pager.pages; ++page) {
            const std::string shown = std::string("  page ") + pager.indicator + ": " + std::to_string(page) + " of " + std::to_string(pager.pages);
            const bool checked = std::any_of(exploration.pagesChecked.begin(), exploration.pagesChecked.end(), [&](const std::string& screens) {
                return screens.find(pager.screen) != std::string::npos && screens.find(shown) != std::string::npos;
            });
            EXPECT_TRUE(checked) << pager.screen << "]: page " << page << " of " << pager.pages << " was never checked";
        }
    }
}

// The states no hand-written journey went to at first, where faults lay: the walkthrough run again
// from the settings (a returning person reaches it no other way), and the calibration's last page
// while the tooltip that asks for the diffuser shows.
TEST(ExplorerDeepTest, TheDeepExplorationReachesTheStatesJourneysMissed) {
    const auto& visited = explorationOf(kDeeplyExplored).visited;
    const auto reached = [&](const std::string& start, std::initializer_list<const char*> shown) {
        return std::any_of(visited.begin(), visited.end(), [&](const auto& state) {
            return (start.empty() || state.first == start) &&
                   std::all_of(shown.begin(), shown.end(), [&](const char* text) { return state.second.find(text) != std::string::npos; });
        });
    };
    EXPECT_TRUE(reached("a returning person", {"[MainViewController]", "button onboardingSkipButton:"}));
    EXPECT_TRUE(reached("", {"[CalibrationViewController", "page pageControl: 4 of 4", "button diffuserWarningButton:", "label textLabel:"}));
}

INSTANTIATE_TEST_SUITE_P(EveryDisplay, ExplorerLayoutTest, ::testing::ValuesIn(everyDisplayInEveryLanguage()), &nameOf);


// States no journey went to, where the layout check found faults: the walkthrough run again from
// the settings (its skip button, whose German title is the longest), and the calibration's last
// page while the not-diffused tooltip shows (over the uncalibrated reading's unit), on the models
// of LayoutJourney.h in German and English.
class MissedStateLayoutTest : public ::testing::TestWithParam<Configuration> {
protected:
    vantelo::test::TestEnvironment env;
};

// Taps `name`, swiping up first while the console says it lies below the visible part.
void tapBroughtIntoSight(LayoutJourney& journey, const std::string& name) {
    for (int swipes = 0; swipes < 6; ++swipes) {
        const std::string said = journey.attempt("tap " + name);
        if (said.empty()) return;
        ASSERT_NE(said.find("swipe up"), std::string::npos) << said;
        journey.perform("the settings", {"swipe up", "wait 1"});
    }
    ADD_FAILURE() << name << " never came into sight" << journey.screenText();
}

bool showsTooltip() {
    auto search = [](auto&& self, const std::shared_ptr<ui::View>& view) -> bool {
        if (view->isHidden()) return false;
        if (std::dynamic_pointer_cast<vantelo::TooltipView>(view)) return true;
        for (const auto& child : view->subviews()) {
            if (self(self, child)) return true;
        }
        return false;
    };
    auto window = ui::Application::shared().keyWindow();
    return window && search(search, window);
}

TEST_P(MissedStateLayoutTest, TheWalkthroughFromTheSettings) {
    LayoutJourney journey(env, GetParam(), returningUser(3));
    journey.perform("the settings", {"tap settingsButton", "wait 1"});
    tapBroughtIntoSight(journey, "onboardingWorkflowView");
    journey.visit("the walkthrough's camera step from the settings", {"wait 2"});
    journey.visit("the walkthrough's swipe step from the settings", {"tap onboardingActionButton", "wait 2"});
    journey.visit("the walkthrough's light-source step from the settings", {"swipe left", "wait 1"});
}

TEST_P(MissedStateLayoutTest, TheCalibrationsLastPageWithTheNotDiffusedTooltip) {
    LayoutJourney journey(env, GetParam(), returningUser(3));
    journey.perform("the calibration", {"tap settingsButton", "wait 1", "tap calibrateWorkflowView", "wait 1", "tap gotItButton", "wait 1",
                                         "tap meterCalibrationWorkflowView", "wait 1", "tap nextButton", "wait 1", "tap nextButton",
                                         "wait 1", "tap inputTextField", "type 1000", "wait 1", "tap nextButton", "wait 1"});
    // The demonstration's frames show the camera without a diffuser now and then.
    for (int waited = 0; waited < 30 && !showsTooltip(); ++waited) journey.perform("the calibration's last page", {"wait 1"});
    ASSERT_TRUE(showsTooltip()) << journey.screenText();
    journey.check("the calibration's last page with the not-diffused tooltip");
}

std::vector<Configuration> everyModelInGermanAndEnglish() {
    std::vector<Configuration> all;
    for (const auto& model : kModels) {
        for (const char* language : {"de", "en"}) all.push_back({model, language});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(EveryModel, MissedStateLayoutTest, ::testing::ValuesIn(everyModelInGermanAndEnglish()), &nameOf);

}  // namespace
}  // namespace app::layout
