#pragma once
#include <functional>
#include <string>

#include "platform/ui/Application.h"

namespace vantelo {

// The application's delegate: the platform creates it at launch and tells it of every change of
// the life cycle (main thread). At launch it brings settings of older versions into their
// current form, starts the services in a fixed order, counts the opening, keeps the screen awake
// and, when asked to, enters screenshot mode. The first screen comes from the main storyboard,
// not from here.
class AppDelegate : public ui::ApplicationDelegate {
public:
    // The start-up; always true.
    bool didFinishLaunching() override;
    void willResignActive() override {}
    void didEnterBackground() override;
    void willEnterForeground() override;
    void didBecomeActive() override;
    // Every URL is accepted and left alone.
    bool openURL(const std::string&) override { return true; }

    // What returning to the foreground renews in a library above this one (the remote-control
    // link): it installs the renewal when it starts, and willEnterForeground calls it.
    static void setForegroundRenewal(std::function<void()> renewal);

    // Brings settings written by older versions into their current form. The old keys are
    // overwritten with 0 or the empty text rather than removed, so each migration runs once.
    virtual void migrateUserDefaults();

protected:
    // The steps of the start-up after the migration, in their order. Each is its own operation so
    // that a test can watch the order in which they run.
    virtual void configureAnalytics();
    virtual void storeFirstInstalledVersion();
    virtual void connectAnalyticsService();
    virtual void readDeviceCalibration();
    virtual void startNetworkService();
    virtual void countAppOpen();
    virtual void countOpenSinceOnboarding();
    virtual void keepScreenAwake();
    virtual void enterScreenshotModeIfLaunchedForIt();
};

}  // namespace vantelo
