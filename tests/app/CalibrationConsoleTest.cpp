// A calibration done entirely through the touch console, by the names a person reads on screen:
// the reference screen presented over the first screen as the settings present it.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/TouchConsole.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/calibration/CalibrationReferenceViewController.h"
#include "vantelo/calibration/CalibrationStoryboard.h"
#include "vantelo/main/InterfaceFiles.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/measure/Core.h"

namespace app {
namespace {

class CalibrationConsoleTest : public ::testing::Test {
protected:
    CalibrationConsoleTest() {
        vantelo::installInterfaceExtensions();
        vantelo::registerInterfaceFiles();
        vantelo::registerCalibrationStoryboard();
        vantelo::test::usePhoneScreen();
        root = std::make_shared<ui::ViewController>();
        window = vantelo::test::showInKeyWindow(root);
        env.drain();
        TouchConsole::Hooks hooks;
        hooks.window = [this] { return window; };
        hooks.show = [](const std::string&) {};
        hooks.quit = [] {};
        console = std::make_shared<TouchConsole>(errors, std::move(hooks));
        console->start();
    }
    ~CalibrationConsoleTest() override {
        console->stop();
        if (root->presentedViewController()) root->dismiss(false);
        env.advanceBy(1);
        vantelo::test::closeKeyWindow(window);
        root.reset();
        env.drain();
    }

    // The reference screen, presented as the settings present it, over an engine reading 300 lux
    // (uncalibrated) through a diffuser.
    void openCalibration() {
        auto& core = vantelo::Core::shared();
        core.isDiffused = true;
        core.calculatedLux = 300;  // lux, uncalibrated
        root->present(ui::Storyboard::named("Calibration")->instantiateViewController("CalibrationReferenceViewController"), true);
        env.advanceBy(1);
    }

    // What `line` wrote on the error stream.
    std::string perform(const std::string& line) {
        errors.str("");
        console->receive(line);
        env.drain();
        env.advanceBy(0.5);
        return errors.str();
    }

    vantelo::test::TestEnvironment env;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::ostringstream errors;
    std::shared_ptr<TouchConsole> console;
};

TEST_F(CalibrationConsoleTest, EveryStepOfACalibrationIsReachedByItsName) {
    openCalibration();
    auto& core = vantelo::Core::shared();

    const std::vector<std::string> lines{
        "tap gotItButton",  "tap meterCalibrationWorkflowView", "tap nextButton", "tap nextButton",
        "tap inputTextField", "type 600", "tap nextButton", "tap " + foundation::localized("calibration.flow.calibrate.button"),
    };
    for (const auto& line : lines) EXPECT_EQ(perform(line), "") << line;
    console->receive("wait 10.2");
    env.drain();
    env.advanceBy(10.3);
    EXPECT_DOUBLE_EQ(core.userCalibrationFactor(), 2.0);
    EXPECT_EQ(perform("tap " + foundation::localized("generic.done.button")), "");
    env.advanceBy(1);
    EXPECT_FALSE(root->presentedViewController()) << "the calibration and the reference screen are closed";
}

// The pages turn by swiping: the reference page's own scroll view cannot move sideways, so the
// swipe reaches the pages, which go on to the last page only with a usable reference.
TEST_F(CalibrationConsoleTest, TheReferencePageTurnsToTheLastPageBySwipingOnlyWithAReference) {
    openCalibration();
    for (const std::string line : {"tap gotItButton", "tap meterCalibrationWorkflowView", "tap nextButton", "tap nextButton"}) {
        EXPECT_EQ(perform(line), "") << line;
    }
    const auto shows = [this](const std::string& part) { return ui::textSnapshot(*window).find(part) != std::string::npos; };
    const std::string referenceHeading = foundation::localized("calibration.flow.page3.heading");
    const std::string lastHeading = foundation::localized("generic.calibration");
    ASSERT_TRUE(shows("page pageControl: 3 of 4")) << ui::textSnapshot(*window);

    struct Step {
        const char* line;
        const char* page;
        std::string shown;  // on the page
    };
    const Step steps[] = {
        {"swipe left", "3 of 4", "label headingLabel: " + referenceHeading},  // no reference yet: the page stays
        {"tap inputTextField", "3 of 4", "field inputTextField: 0"},  // the page moves up above the keyboard
        {"type 600", "3 of 4", "field inputTextField: 600"},
        {"swipe left", "4 of 4", "label headingLabel: " + lastHeading},
        {"swipe right", "3 of 4", "label headingLabel: " + referenceHeading},
        {"swipe left", "4 of 4", "label headingLabel: " + lastHeading},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.line);
        EXPECT_EQ(perform(step.line), "");
        env.advanceBy(1);
        EXPECT_TRUE(shows(std::string("page pageControl: ") + step.page)) << ui::textSnapshot(*window);
        EXPECT_TRUE(shows(step.shown)) << ui::textSnapshot(*window);
    }
}

// The reference field takes six digits: a longer reading is refused with the field's limit, and
// the field keeps what it had.
TEST_F(CalibrationConsoleTest, ARefusedReadingSaysTheFieldsLimitAndLeavesTheFieldAsItWas) {
    openCalibration();
    for (const std::string line : {"tap gotItButton", "tap meterCalibrationWorkflowView", "tap nextButton", "tap nextButton",
                                   "tap inputTextField"}) {
        EXPECT_EQ(perform(line), "") << line;
    }
    const auto shows = [this](const std::string& part) { return ui::textSnapshot(*window).find(part) != std::string::npos; };
    ASSERT_TRUE(shows("field inputTextField: 0")) << ui::textSnapshot(*window);
    EXPECT_EQ(perform("type 4000000"), "vantelo: inputTextField refused \"4000000\": it takes at most 6 characters and holds 1 already\n");
    EXPECT_TRUE(shows("field inputTextField: 0")) << ui::textSnapshot(*window);
    EXPECT_EQ(perform("type 4000"), "");
    EXPECT_TRUE(shows("field inputTextField: 4000")) << ui::textSnapshot(*window);
    EXPECT_EQ(perform("type 123"), "vantelo: inputTextField refused \"123\": it takes at most 6 characters and holds 4 already\n");
    EXPECT_TRUE(shows("field inputTextField: 4000")) << ui::textSnapshot(*window);
}

}  // namespace
}  // namespace app
