// The states of the screens that only some settings, readings or gestures bring: the hold (held
// by a finger, and latched with "Hold stays on"), the calibration's warnings, the diffuser-required
// sheet by both of its ways, and every card of the light-source carousel, on the five models and
// two languages of LayoutJourney.h, each stop checked as ScreenLayoutTest checks the main screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/Window.h"
#include "tests/app/LayoutJourney.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/main/TooltipView.h"

namespace app::layout {
namespace {

class StateLayoutTest : public ::testing::TestWithParam<Configuration> {
protected:
    vantelo::test::TestEnvironment env;
};

// Taps `name`, swiping first as the console says where it lies out of sight; each screen on the
// way is checked as `stop`.
void tapInSight(LayoutJourney& journey, const std::string& stop, const std::string& name) {
    for (int swipes = 0; swipes < 6; ++swipes) {
        const std::string said = journey.attempt("tap " + name);
        if (said.empty()) return;
        const auto swipe = said.find("swipe ");
        ASSERT_NE(swipe, std::string::npos) << stop << ": " << said;
        journey.visit(stop + " swiped", {said.substr(swipe, said.find_first_of(" \n", swipe + 6) - swipe), "wait 1"});
    }
    ADD_FAILURE() << name << " never came into sight at " << stop << journey.screenText();
}

TEST_P(StateLayoutTest, TheHoldHeldAndLatched) {
    {
        LayoutJourney journey(env, GetParam(), returningUser(3));
        journey.visitWhile("the hold held by a finger", "hold holdButton 3", 1);
        journey.visit("the hold let go", {"wait 1"});
    }
    // "Hold stays on" switched on in the settings, over the guides tooltip still unseen.
    LayoutJourney journey(env, GetParam(), returningUser(3));
    journey.perform("the settings", {"tap settingsButton", "wait 1"});
    tapInSight(journey, "the settings", "latchingHoldModeSwitch");
    journey.visit("the main screen with the hold staying on", {"wait 1", "tap closeButton", "wait 1"});
    journey.visit("the hold latched", {"tap holdButton", "wait 1"});
    EXPECT_NE(journey.screenText().find(foundation::localized("main.latching_hold.bottom.label")), std::string::npos)
        << journey.screenText();
    journey.visit("the latched hold released", {"tap holdButton", "wait 1"});
}

TEST_P(StateLayoutTest, TheCalibrationWarnings) {
    LayoutJourney journey(env, GetParam(), returningUser(3));
    journey.perform("the calibration", {"tap settingsButton", "wait 1", "tap calibrateWorkflowView", "wait 1",
                                         "tap gotItButton", "wait 1", "tap meterCalibrationWorkflowView", "wait 1", "tap nextButton",
                                         "wait 1", "tap nextButton", "wait 1"});
    journey.visit("the low-light warning", {"tap inputTextField", "type 100", "wait 1"});
    journey.visit("the reference of enough light", {"type 000", "wait 1"});
    journey.visit("the not-diffused warning", {"tap nextButton", "wait 2"});
}

TEST_P(StateLayoutTest, TheDiffuserRequiredFromTheSettings) {
    LayoutJourney journey(env, GetParam(), returningUser(3));
    journey.perform("the settings", {"tap settingsButton", "wait 1"});
    tapInSight(journey, "the settings", "diffuserDetectionSwitch");
    journey.visit("the detection's confirmation", {"wait 2"});
    journey.visit("the diffuser required", {tapText("generic.learn_more.button"), "wait 1"});
    tapInSight(journey, "the diffuser required", "learnMoreButton");
    journey.visit("the diffuser required's guide", {"wait 1"});
}

TEST_P(StateLayoutTest, TheDiffuserRequiredFromTheTooltip) {
    LayoutJourney journey(env, GetParam(), returningUser(1));
    journey.perform("the hint on the hold button", {"hold holdButton 1", "wait 13"});
    journey.visit("the diffuser notice", {"tap diffuserButton", "wait 1"});
    journey.visit("the diffuser required", {"tap primaryButton", "wait 1"});
    tapInSight(journey, "the diffuser required", "learnMoreButton");
    journey.visit("the diffuser required's guide", {"wait 1"});
}

// The line of the card in the carousel's ring on the screen `shown`.
std::string cardInTheRing(const std::string& shown) {
    const auto end = shown.find(" (in the ring)");
    if (end == std::string::npos) return {};
    const auto start = shown.rfind('\n', end);
    return shown.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

TEST_P(StateLayoutTest, EveryCardOfTheCarousel) {
    LayoutJourney journey(env, GetParam(), returningUser(3));
    journey.visit("the carousel", {"tap lightSourceMenuButton", "wait 1"});
    journey.visit("the carousel's first card", {"drag lightSourceCollectionView 5000 0", "wait 1"});
    // One card along at a time, until the last one stays in the ring.
    std::string before;
    for (int card = 2; card < 40; ++card) {
        const std::string ring = cardInTheRing(journey.screenText());
        ASSERT_NE(ring, "") << journey.screenText();
        if (ring == before) break;
        before = ring;
        journey.visit("the carousel's card " + std::to_string(card), {"drag lightSourceCollectionView -88 0", "wait 1"});
    }
}

// The calibration's tooltip shown now, if any.
std::shared_ptr<vantelo::TooltipView> shownTooltip() {
    std::shared_ptr<vantelo::TooltipView> found;
    auto search = [&](auto&& self, const std::shared_ptr<ui::View>& view) -> void {
        if (found || view->isHidden()) return;
        if (auto tooltip = std::dynamic_pointer_cast<vantelo::TooltipView>(view)) found = tooltip;
        for (const auto& child : view->subviews()) self(self, child);
    };
    if (auto window = ui::Application::shared().keyWindow()) search(search, window);
    return found;
}

// A label inside `view`, if any.
std::shared_ptr<ui::Label> labelIn(const std::shared_ptr<ui::View>& view) {
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) return label;
    for (const auto& child : view->subviews()) {
        if (auto label = labelIn(child)) return label;
    }
    return nullptr;
}

// Each warning's tooltip lies on the screen, its text within it in the lines it needs.
void expectTooltipOnScreen(LayoutJourney& journey, const std::string& which) {
    auto tooltip = shownTooltip();
    ASSERT_TRUE(tooltip) << which << journey.screenText();
    const double width = ui::Application::shared().keyWindow()->bounds().width();
    const ui::Rect frame = tooltip->frameInWindow();
    EXPECT_GE(frame.minX(), 0) << which;
    EXPECT_LE(frame.maxX(), width) << which;
    auto label = labelIn(tooltip);
    ASSERT_TRUE(label) << which;
    const double needed = label->textRect({0, 0, label->bounds().width(), 1e9}, 0).height();
    const double held = label->textRect(label->bounds(), label->numberOfLines()).height();
    EXPECT_LE(needed, held + 0.5) << which << ": " << label->text().value_or("") << " in " << label->bounds().width() << " points";
}

TEST_P(StateLayoutTest, TheCalibrationWarningsLieOnTheScreen) {
    LayoutJourney journey(env, GetParam(), returningUser(3));
    journey.perform("the calibration", {"tap settingsButton", "wait 1", "tap calibrateWorkflowView", "wait 1",
                                         "tap gotItButton", "wait 1", "tap meterCalibrationWorkflowView", "wait 1", "tap nextButton",
                                         "wait 1", "tap nextButton", "wait 1", "tap inputTextField", "type 100", "wait 1"});
    expectTooltipOnScreen(journey, "the low-light warning");
    journey.perform("the calibration", {"type 000", "wait 1", "tap nextButton", "wait 1"});
    // The demonstration's frames show the camera without a diffuser now and then.
    for (int waited = 0; waited < 30 && !shownTooltip(); ++waited) journey.perform("the calibration", {"wait 1"});
    expectTooltipOnScreen(journey, "the not-diffused warning");
}

// What the last `show frames` printed of the view `name`: its text, a line for each line the view
// sets it in, and where it lies.
struct PrintedText {
    std::vector<std::string> lines;
    ui::Rect frame;
};

std::optional<PrintedText> printedText(const std::string& printed, const std::string& kind, const std::string& name) {
    auto at = printed.rfind("after \"show frames\"");
    if (at == std::string::npos) return std::nullopt;
    at = printed.find("\n  " + kind + " " + name + ": ", at);
    if (at == std::string::npos) return std::nullopt;
    at += 3 + kind.size() + 1 + name.size() + 2;
    PrintedText text;
    for (;;) {
        const auto end = printed.find('\n', at);
        std::string line = printed.substr(at, end - at);
        const auto frame = line.rfind(" @ (");
        if (frame != std::string::npos) {
            text.lines.push_back(line.substr(0, frame));
            if (std::sscanf(line.c_str() + frame, " @ (%lf,%lf %lf\xC3\x97%lf)", &text.frame.origin.x, &text.frame.origin.y,
                            &text.frame.size.width, &text.frame.size.height) != 4) {
                return std::nullopt;
            }
            return text;
        }
        if (end == std::string::npos) return std::nullopt;
        text.lines.push_back(line);
        at = end + 1 + 4;  // a further line is indented below the first
    }
}

struct ParagraphCase {
    Configuration configuration;
};

void PrintTo(const ParagraphCase& c, std::ostream* out) { PrintTo(c.configuration, out); }

class DetectionParagraphTest : public ::testing::TestWithParam<ParagraphCase> {
protected:
    vantelo::test::TestEnvironment env;
};

// The detection's confirmation explains itself in a paragraph that, broken between words as a
// phone breaks it, takes a line more than its length alone suggests on these displays: every line
// `show frames` prints of it lies inside its frame, above the warning below it, and the layout
// check finds nothing there.
TEST_P(DetectionParagraphTest, EveryLineOfTheParagraphLiesAboveTheWarning) {
    LayoutJourney journey(env, GetParam().configuration, returningUser(3));
    journey.perform("the settings", {"tap settingsButton", "wait 1"});
    tapInSight(journey, "the settings", "diffuserDetectionSwitch");
    journey.visit("the detection's confirmation", {"wait 2", "show frames"});
    const auto paragraph = printedText(journey.printed(), "label", "upperParagraphLabel");
    ASSERT_TRUE(paragraph) << journey.screenText();
    const auto warning = printedText(journey.printed(), "label", "warningTextLabel");
    ASSERT_TRUE(warning) << journey.screenText();
    const double lineHeight = ui::Font("NunitoSans-Regular", 15).lineHeight();
    EXPECT_GE(paragraph->frame.height(), static_cast<double>(paragraph->lines.size()) * lineHeight)
        << ::testing::PrintToString(paragraph->lines) << " in " << ui::frameText(paragraph->frame);
    EXPECT_LE(paragraph->frame.maxY(), warning->frame.minY()) << ui::frameText(paragraph->frame);
}

INSTANTIATE_TEST_SUITE_P(Displays, DetectionParagraphTest,
                         ::testing::Values(ParagraphCase{{"iPhone SE", "en"}}, ParagraphCase{{"iPhone SE", "ru"}},
                                           ParagraphCase{{"iPhone 12 mini", "de"}},
                                           ParagraphCase{{"iPhone 12 Pro Max", "pt"}},
                                           ParagraphCase{{"iPhone 16 Pro Max", "es"}}),
                         [](const auto& info) {
                             return nameOf(::testing::TestParamInfo<Configuration>(info.param.configuration, info.index));
                         });

INSTANTIATE_TEST_SUITE_P(EveryModel, StateLayoutTest, ::testing::ValuesIn(everyConfiguration()), &nameOf);

}  // namespace
}  // namespace app::layout
