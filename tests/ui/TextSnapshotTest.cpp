// A small screen from a registered storyboard, with a full-screen and a sheet controller over
// it, a tapped button, and what a person would read.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceError.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextSnapshot.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

// Home's viewDidLoad dereferences settingsButton and holdButton, so it depends on the scene
// builder in SetUp having connected those outlets before the view loads.
class Home : public ui::ViewController {
public:
    ui::Outlet<ui::Label> valueLabel{"valueLabel"};
    ui::Outlet<ui::Button> settingsButton{"settingsButton"};
    ui::Outlet<ui::Button> holdButton{"holdButton"};
    ui::Outlet<ui::Label> hiddenLabel{"hiddenLabel"};

    void viewDidLoad() override {
        // shared_from_this returns a ViewController pointer. The cast to Home lets addTarget bind
        // Home's member functions. It relies on the controller being owned by a shared_ptr.
        auto self = std::static_pointer_cast<Home>(shared_from_this());
        settingsButton->addTarget(self, &Home::openSettings, ui::ControlEvents::touchUpInside);
        holdButton->addTarget(self, &Home::hold, ui::ControlEvents::touchUpInside);
    }
    void openSettings() {
        // The Settings scene is looked up in the storyboard this controller came from. No
        // presentation style is set, and the first test expects it to read as a sheet.
        auto settings = storyboard()->instantiateViewController("Settings");
        present(settings, true);
    }
    // Tapping the hold button calls this, and the snapshot then shows the new value label text.
    void hold() { valueLabel->setText("HOLD 1234 lx"); }
};

// Settings declares outlets only; the scene builder registered in SetUp connects them.
class Settings : public ui::ViewController {
public:
    ui::Outlet<ui::Label> heading{"heading"};
    ui::Outlet<ui::Switch> speechSwitch{"speechSwitch"};
};

class Terms : public ui::ViewController {
public:
    ui::Outlet<ui::Label> text{"text"};
};

// This label has no outlet, so the snapshot prints it as "label:" with no name.
std::shared_ptr<ui::Label> label(ui::Rect frame, const std::string& text) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    return l;
}

std::shared_ptr<ui::Button> button(ui::Rect frame, const std::string& title) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setTitle(title, ui::ControlState::normal);
    return b;
}

// Before each test the three scenes are registered in the "Main" storyboard, and Home is made its
// initial scene.
class TextSnapshotTest : public UiTest {
protected:
    void SetUp() override {
        // The builder receives the new controller, connects each outlet as it builds, and returns
        // the root view. The expected snapshot lists the views from top to bottom and left to
        // right within a row (y 50, 50, 300, 600), not in the order they were added.
        ui::Storyboard::registerScene<Home>("Main", "Home", [](Home& home) {
            auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 667});
            // Added out of reading order on purpose.
            root->addSubview(home.holdButton.connect(button({0, 600, 375, 44}, "Hold")));
            root->addSubview(home.valueLabel.connect(label({20, 300, 335, 40}, "1234 lx")));
            root->addSubview(home.settingsButton.connect(button({300, 50, 60, 44}, "Settings")));
            // This label is connected to its outlet but hidden, so the expected snapshot leaves it
            // out.
            auto hidden = home.hiddenLabel.connect(label({20, 400, 335, 40}, "Touches disabled"));
            hidden->setHidden(true);
            root->addSubview(hidden);
            root->addSubview(label({20, 50, 200, 44}, "Vantelo"));  // no outlet
            return root;
        });
        // With this set, instantiateInitialViewController returns a Home.
        ui::Storyboard::setInitialScene("Main", "Home");
        ui::Storyboard::registerScene<Settings>("Main", "Settings", [](Settings& settings) {
            auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 667});
            root->addSubview(settings.heading.connect(label({20, 20, 335, 40}, "Settings")));
            // A new switch reads as "off" in the snapshot.
            root->addSubview(settings.speechSwitch.connect(std::make_shared<ui::Switch>(ui::Rect{300, 80, 51, 31})));
            return root;
        });
        ui::Storyboard::registerScene<Terms>("Main", "Terms", [](Terms& terms) {
            auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 667});
            root->addSubview(terms.text.connect(label({20, 100, 335, 40}, "Terms of use")));
            return root;
        });
    }
};

TEST_F(TextSnapshotTest, APersonReadsWhatIsOnScreenLayerByLayer) {
    auto home = std::static_pointer_cast<Home>(ui::Storyboard::named("Main")->instantiateInitialViewController());
    // show() leaves the window key and visible, with its appearance work finished.
    auto window = show(home);
    EXPECT_EQ(ui::textSnapshot(*window),
              "[Home]\n"
              "  label: Vantelo\n"
              "  button settingsButton: Settings\n"
              "  label valueLabel: 1234 lx\n"
              "  button holdButton: Hold\n");

    // The tap fires touchUpInside on the hold button, which runs Home::hold.
    window->tap(*home->holdButton);
    EXPECT_NE(ui::textSnapshot(*window).find("label valueLabel: HOLD 1234 lx\n"), std::string::npos);

    // A full-screen controller hides the screen below once it has appeared.
    auto terms = ui::Storyboard::named("Main")->instantiateViewController("Terms");
    terms->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
    home->present(terms, true);
    // The drain finishes the animated presentation, so the snapshot shows Terms on its own.
    env.drain();
    EXPECT_EQ(ui::textSnapshot(*window), "[Terms, full screen]\n  label text: Terms of use\n");
    // Dismissing and draining puts Home back on top before the settings tap.
    terms->dismiss(true);
    env.drain();

    // A sheet leaves it readable behind.
    window->tap(*home->settingsButton);
    env.drain();
    EXPECT_EQ(ui::textSnapshot(*window),
              "[Home]\n"
              "  label: Vantelo\n"
              "  button settingsButton: Settings\n"
              "  label valueLabel: HOLD 1234 lx\n"
              "  button holdButton: Hold\n"
              "[Settings, sheet]\n"
              "  label heading: Settings\n"
              "  switch speechSwitch: off\n");
    // The presented controller keeps the storyboard it was instantiated from.
    EXPECT_EQ(home->presentedViewController()->storyboard()->name(), "Main");
}

// A button whose image has a resource name reads as "(image name)". An image made from pixel data
// has no name and reads as "(image)".
TEST_F(TextSnapshotTest, APictureButtonReadsAsItsResourceName) {
    auto screen = std::make_shared<ui::ViewController>();
    auto window = show(screen);
    auto named = std::make_shared<ui::Button>(ui::Rect{10, 10, 40, 40});
    named->setImage(ui::Image::named("Checkbox-On"), ui::ControlState::normal);
    auto drawn = std::make_shared<ui::Button>(ui::Rect{10, 60, 40, 40});
    // A 4 by 4 single-channel matrix of zeros is wrapped as an image that has no resource name.
    drawn->setImage(ui::Image::make(cv::Mat(4, 4, CV_8UC1, cv::Scalar(0))), ui::ControlState::normal);
    screen->view()->addSubview(named);
    screen->view()->addSubview(drawn);
    const auto text = ui::textSnapshot(*window);
    EXPECT_NE(text.find("  button: (image Checkbox-On)\n  button: (image)\n"), std::string::npos) << text;
}

TEST_F(TextSnapshotTest, ALabelOfSeveralLinesKeepsItsFurtherLinesIndentedBelowIt) {
    auto screen = std::make_shared<ui::ViewController>();
    auto window = show(screen);
    // Each line after the first is indented two spaces deeper than the entry itself.
    screen->view()->addSubview(label({20, 20, 335, 80}, "RefLux: 432.1\n2930 K\nD: ACCESSORY"));
    screen->view()->addSubview(button({20, 120, 335, 44}, "Hold"));
    EXPECT_EQ(ui::textSnapshot(*window),
              "[ViewController]\n"
              "  label: RefLux: 432.1\n"
              "    2930 K\n"
              "    D: ACCESSORY\n"
              "  button: Hold\n");
}

// This test uses TestEnvironment directly without the fixture, because it needs no window.
TEST(ProgrammingErrorTest, TheProgramMayLogThemInsteadOfThrowing) {
    TestEnvironment env;
    // By default a reported programming error throws InterfaceError.
    EXPECT_THROW(ui::reportProgrammingError("no scene \"X\""), ui::InterfaceError);
    ui::setProgrammingErrorsThrow(false);
    EXPECT_NO_THROW(ui::reportProgrammingError("no scene \"Y\""));
    // Throwing is turned back on first, so the log check runs in the default mode and the last
    // report throws again.
    ui::setProgrammingErrorsThrow(true);
    // When not thrown, the message is logged with an "Interface error: " prefix.
    EXPECT_TRUE(env.logged("Interface error: no scene \"Y\""));
    EXPECT_THROW(ui::reportProgrammingError("no scene \"Z\""), ui::InterfaceError);
}

}  // namespace
}  // namespace vantelo::test
