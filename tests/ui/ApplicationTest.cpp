/*
 * Tests of the Application singleton and the UI services around it, each run inside the UiTest
 * fixture: life-cycle state changes and their notifications, launching into a storyboard's first
 * screen, a window loading its root view controller, opening URLs, dynamic colours and hex
 * parsing, haptic recording, and device and screen settings. Work such as view loading, appearance
 * callbacks and URL completions only shows up after env.drain(). The last test checks that values
 * changed by earlier tests are back at their defaults.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NotificationFeedbackGenerator.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SelectionFeedbackGenerator.h"
#include "platform/ui/Storyboard.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

using ui::Application;
using ui::ApplicationState;

class ApplicationTest : public UiTest {};

TEST_F(ApplicationTest, StateChangesPassThroughInactiveAndPostTheLifeCycleNotifications) {
    struct Delegate : ui::ApplicationDelegate {
        void willResignActive() override { calls.push_back("resign"); }
        void didEnterBackground() override { calls.push_back("background"); }
        void willEnterForeground() override { calls.push_back("foreground"); }
        void didBecomeActive() override { calls.push_back("active"); }
        std::vector<std::string> calls;
    };
    auto delegate = std::make_shared<Delegate>();
    // Launching with no storyboard name already calls didBecomeActive, which is why the expected
    // calls below start with "active" before any state is set.
    Application::shared().launch(delegate);
    std::vector<std::string> posted;
    // The observer is registered with an empty name, and the expectation below shows it receives
    // every life-cycle notification posted after it.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        "", [&](const foundation::Notification& n) { posted.push_back(n.name); });
    // Going from active to background passes through inactive, which gives resign then background,
    // and coming back gives foreground then active. The notifications follow in the same order.
    Application::shared().setApplicationState(ApplicationState::background);
    Application::shared().setApplicationState(ApplicationState::active);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"active", "resign", "background", "foreground", "active"}));
    EXPECT_EQ(posted, (std::vector<std::string>{Application::willResignActiveNotification,
                                                Application::didEnterBackgroundNotification,
                                                Application::willEnterForegroundNotification,
                                                Application::didBecomeActiveNotification}));
}

TEST_F(ApplicationTest, LaunchingPutsTheMainStoryboardsFirstScreenInTheKeyWindow) {
    struct Delegate : ui::ApplicationDelegate {
        explicit Delegate(Log log) : log(std::move(log)) {}
        bool didFinishLaunching() override {
            // The root is captured inside didFinishLaunching to show that the storyboard's first
            // screen is already in the window before the delegate runs.
            rootWhileLaunching = window ? window->rootViewController() : nullptr;
            log->push_back("didFinishLaunching");
            return true;
        }
        std::shared_ptr<ui::ViewController> rootWhileLaunching;
        Log log;
    };
    ui::Storyboard::registerScene("Main", "First", [log = log] { return std::make_shared<LoggingController>("First", log); },
                                  [](ui::ViewController&) { return std::make_shared<ui::View>(); });
    ui::Storyboard::setInitialScene("Main", "First");
    auto delegate = std::make_shared<Delegate>(log);
    Application::shared().launch(delegate, "Main");
    // rootWhileLaunching is dereferenced below, so the test stops here if no root was set.
    ASSERT_NE(delegate->rootWhileLaunching, nullptr);
    EXPECT_EQ(Application::shared().keyWindow(), delegate->window);
    EXPECT_EQ(delegate->window->rootViewController(), delegate->rootWhileLaunching);
    EXPECT_EQ(Application::shared().applicationState(), ApplicationState::active);
    // The first screen loads once the delegate has finished launching, as the window is shown.
    env.drain();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"didFinishLaunching", "First.load", "First.willAppear", "First.didAppear"}));
    // After the drain, the root's view is a direct subview of the delegate's window.
    EXPECT_EQ(delegate->rootWhileLaunching->view()->superview(), delegate->window);
}

TEST_F(ApplicationTest, AWindowNotYetShownLoadsItsRootsViewWhenItIsMadeVisible) {
    auto root = controller("Root");
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(root);
    // Setting a root on a window that is not yet visible neither loads the root's view nor adds it
    // as a subview.
    EXPECT_FALSE(root->isViewLoaded());
    EXPECT_TRUE(window->subviews().empty());
    window->makeKeyAndVisible();
    env.drain();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"Root.load", "Root.willAppear", "Root.didAppear"}));
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews().front(), root->view());
    // The root's view is sized to fill the window's bounds.
    EXPECT_EQ(root->view()->frame(), window->bounds());

    // On a visible window a new root is shown at once, in the old one's place.
    auto next = controller("Next");
    // On a visible window the new root's view is loaded at once, as isViewLoaded shows before the
    // drain, while the disappear and appear callbacks are only logged after it.
    window->setRootViewController(next);
    EXPECT_TRUE(next->isViewLoaded());
    env.drain();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"Root.willDisappear", "Root.didDisappear", "Next.load",
                                                   "Next.willAppear", "Next.didAppear"}));
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews().front(), next->view());
    window->setRootViewController(nullptr);
}

TEST_F(ApplicationTest, OpenedUrlsAreRecordedAndTheCompletionComesLater) {
    std::optional<bool> handed;
    // The URL is recorded at once: openSettingsURLString is the text "app-settings:". The
    // completion only runs on the drain, and it gets false here.
    Application::shared().open(Application::openSettingsURLString, [&](bool ok) { handed = ok; });
    EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string>{"app-settings:"});
    EXPECT_FALSE(handed.has_value());
    env.drain();
    EXPECT_EQ(handed, false) << "no opener set";
}

TEST_F(ApplicationTest, ViewsKeepDynamicColoursLayersTakeFixedOnesAndEveryoneHearsTheChange) {
    auto screen = controller("Screen");
    auto window = show(screen);
    struct Watching : ui::View {
        // The base implementation runs first, then the previous style is recorded. previous is
        // dereferenced without a check.
        void traitCollectionDidChange(const std::optional<ui::TraitCollection>& previous) override {
            ui::View::traitCollectionDidChange(previous);
            seen.push_back(previous->userInterfaceStyle);
        }
        std::vector<ui::UserInterfaceStyle> seen;
    };
    auto view = std::make_shared<Watching>();
    screen->view()->addSubview(view);
    const auto orange = ui::Color::named("color-orange");
    EXPECT_TRUE(orange.isDynamic());
    // The same dynamic colour goes to the view as a Color and to its layer as a resolved cgColor,
    // so the two can be compared after the style changes.
    view->setBackgroundColor(orange);
    view->layer().setBorderColor(orange.cgColor());
    Application::shared().setUserInterfaceStyle(ui::UserInterfaceStyle::dark);
    // One trait change arrives, and its previous style is light.
    EXPECT_EQ(view->seen, std::vector<ui::UserInterfaceStyle>{ui::UserInterfaceStyle::light});
    // The layer's background keeps a single fixed colour, read here through light(). After the
    // switch to dark it holds orange's dark variant.
    EXPECT_EQ(view->layer().backgroundColor()->light(), orange.dark()) << "the view re-resolves its own colour";
    EXPECT_EQ(view->layer().borderColor()->light(), orange.light()) << "a layer colour stays as it was set";
    EXPECT_EQ(*ui::Color::parseHex("#FF9F0A"), orange.dark());
}

TEST_F(ApplicationTest, MalformedColourTextsAreRejected) {
    // Rejected texts: empty, no leading '#', four digits, non-hex digits, and ten digits. Six
    // digits and eight digits are accepted.
    for (const char* text : {"", "FF9500", "#FF95", "#GG9500", "#FF950000FF"}) {
        EXPECT_FALSE(ui::Color::parseHex(text).has_value()) << text;
    }
    // In the eight-digit form the last pair is alpha, so 0x80 becomes 128 / 255, about 0.502.
    EXPECT_EQ(ui::Color::parseHex("#00000080")->alpha, 128 / 255.0);
}

TEST_F(ApplicationTest, HapticsAreRecordedByKindAndStyle) {
    // Each generator is a temporary, but every call is counted in the shared HapticRecorder, by
    // impact style, by kind, or by notification type.
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::light).impactOccurred();
    ui::SelectionFeedbackGenerator().selectionChanged();
    ui::NotificationFeedbackGenerator().notificationOccurred(ui::NotificationFeedbackType::success);
    const auto& haptics = ui::HapticRecorder::shared();
    EXPECT_EQ(haptics.impacts(ui::ImpactStyle::medium), 1u);
    EXPECT_EQ(haptics.impacts(ui::ImpactStyle::light), 1u);
    EXPECT_EQ(haptics.count(ui::HapticKind::selection), 1u);
    EXPECT_EQ(haptics.notifications(ui::NotificationFeedbackType::success), 1u);
}

TEST_F(ApplicationTest, TheDeviceAndScreenAreSettableAndStartFromTheirDefaults) {
    auto& device = ui::Device::current();
    EXPECT_EQ(device.model(), "iPhone");
    // The battery level reads -1 until monitoring is enabled. After that, the value that was set
    // is returned.
    EXPECT_EQ(device.batteryLevel(), -1.0f) << "unknown while monitoring is off";
    device.setBatteryMonitoringEnabled(true);
    device.setBatteryLevel(0.8f);
    EXPECT_EQ(device.batteryLevel(), 0.8f);
    device.setUserInterfaceIdiom(ui::UserInterfaceIdiom::pad);
    // Switching the idiom to pad changes the model text from "iPhone" to "iPad".
    EXPECT_EQ(device.model(), "iPad");
    device.setSystemVersion("13.7");
    // The system version "13.7" gives a major version of 13.
    EXPECT_EQ(device.systemMajorVersion(), 13);
    EXPECT_EQ(device.identifierForVendor()->size(), 36u);

    auto& screen = ui::Screen::main();
    // Brightness is capped at 1. A NaN value is ignored, so the level stays at the 1 from the line
    // before.
    screen.setBrightness(2);
    EXPECT_EQ(screen.brightness(), 1);
    screen.setBrightness(std::nan(""));
    EXPECT_EQ(screen.brightness(), 1);
    // The bounds are changed and left that way, so the next test can check they are reset.
    screen.setBounds({0, 0, 320, 568});
}

TEST_F(ApplicationTest, EveryTestStartsWithTheDefaultScreenAndDevice) {
    // Defaults expected after reset: screen height 667, brightness 0.5, system major version 16,
    // no haptic events and no opened URLs.
    EXPECT_EQ(ui::Screen::main().bounds().height(), 667);
    EXPECT_EQ(ui::Screen::main().brightness(), 0.5);
    EXPECT_EQ(ui::Device::current().systemMajorVersion(), 16);
    EXPECT_TRUE(ui::HapticRecorder::shared().events().empty());
    EXPECT_TRUE(Application::shared().openedURLs().empty());
}

}  // namespace
}  // namespace vantelo::test
