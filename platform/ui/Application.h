#pragma once
// The application: its state and life-cycle notifications, its windows and key window, the idle
// timer flag, the interface appearance, and opening URLs (recorded; the host may hand them to
// the system browser).
//
// One per run (Application::shared()); the test environment starts each test with a fresh one.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UserInterfaceStyle.h"

namespace ui {

class Window;

enum class ApplicationState { active, inactive, background };

// The application's delegate: told of the life cycle, in the platform's order.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching() { return true; }
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void didBecomeActive() {}
    // A URL the application was asked to open.
    virtual bool openURL(const std::string&) { return false; }

    // The window with the main storyboard's first screen, set before didFinishLaunching.
    std::shared_ptr<Window> window;
};

class Application {
public:
    static constexpr const char* willResignActiveNotification = "UIApplicationWillResignActiveNotification";
    static constexpr const char* didEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* willEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
    static constexpr const char* didBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    // Posted by terminate, after the move to the background, before the run loop stops: work
    // under way (transfers) is ended here, or the program would wait for it at its end.
    static constexpr const char* willTerminateNotification = "UIApplicationWillTerminateNotification";
    // The URL that opens the application's page of the system settings.
    static constexpr const char* openSettingsURLString = "app-settings:";

    static Application& shared();

    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    // Launches: with a main storyboard, its initial screen goes into a new window (the delegate's
    // `window`); the delegate (held strongly, as on the platform) finishes launching while the
    // application is inactive; the window becomes key and visible, and only then does the first
    // screen's view load (so its viewDidLoad sees what the start-up did); then the application
    // becomes active.
    void launch(std::shared_ptr<ApplicationDelegate> delegate, const std::string& mainStoryboard = {});

    ApplicationState applicationState() const { return state_; }
    // Moves through the platform's states to `state`, telling the delegate and posting the
    // notifications on the default centre: active → inactive (will resign active) → background
    // (did enter background), and back (will enter foreground, did become active).
    void setApplicationState(ApplicationState state);

    // Ends the run as the platform ends an application it closes: the application moves to the
    // background (resign active, enter background, so the delegate stores what it must), then
    // "will terminate" is posted, then the main run loop stops and the application main function
    // returns `exitCode`. Main thread; only the first call counts.
    void terminate(int exitCode);
    // The exit code once the application is terminating; none before.
    std::optional<int> terminationStatus() const { return terminationStatus_; }

    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }
    void setKeyWindow(const std::shared_ptr<Window>& window);

    UserInterfaceStyle userInterfaceStyle() const { return style_; }
    // Changes the appearance and tells every view and controller of every window.
    void setUserInterfaceStyle(UserInterfaceStyle style);

    // Records the URL (the newest ones are kept, foundation/RecentRecords.h) and hands it to the opener, if the host set one. The completion gets
    // whether it was handed on.
    void open(const std::string& url, std::function<void(bool)> completion = {});
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    void setURLOpener(std::function<bool(const std::string&)> opener) { opener_ = std::move(opener); }

private:
    void post(const char* name);

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::active;
    bool idleTimerDisabled_ = false;
    std::weak_ptr<Window> keyWindow_;
    std::vector<std::shared_ptr<Window>> windows_;
    UserInterfaceStyle style_ = UserInterfaceStyle::light;
    std::vector<std::string> openedURLs_;
    std::function<bool(const std::string&)> opener_;
    std::optional<int> terminationStatus_;
};

}  // namespace ui
