/*
 * Drives the shared application through launch, state changes and termination, telling the
 * delegate first and then posting the matching notification on the default centre. launch builds
 * the storyboard window before didFinishLaunching, so the delegate can see it. setApplicationState
 * moves one state at a time until it reaches the target, and terminate uses that walk to reach the
 * background. Windows are registered when they are made key, and appearance changes go to each
 * registered window.
 */
#include "platform/ui/Application.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RecentRecords.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TraitCollection.h"
#include "platform/ui/Window.h"

namespace ui {

Application& Application::shared() {
    static foundation::SharedInstance<Application> instance([] { return std::make_shared<Application>(); });
    return instance.get();
}

void Application::post(const char* name) { foundation::NotificationCenter::defaultCenter().post(name); }

void Application::launch(std::shared_ptr<ApplicationDelegate> delegate, const std::string& mainStoryboard) {
    delegate_ = std::move(delegate);
    state_ = ApplicationState::inactive;
    std::shared_ptr<Window> window;
    if (!mainStoryboard.empty()) {
        window = std::make_shared<Window>();
        window->setRootViewController(Storyboard::named(mainStoryboard)->instantiateInitialViewController());
        if (delegate_) delegate_->window = window;
    }
    if (delegate_) delegate_->didFinishLaunching();
    // The check skips a second makeKeyAndVisible when didFinishLaunching already made the window
    // key.
    if (window && !window->isKeyWindow()) window->makeKeyAndVisible();
    state_ = ApplicationState::active;
    if (delegate_) delegate_->didBecomeActive();
    post(didBecomeActiveNotification);
}

void Application::setApplicationState(ApplicationState state) {
    // The local copy keeps the delegate alive through the whole walk, even if a callback changes
    // delegate_.
    auto delegate = delegate_;
    // Each pass moves one state, so going from background to active runs willEnterForeground, then
    // didBecomeActive.
    while (state_ != state) {
        switch (state_) {
        case ApplicationState::active:
            if (delegate) delegate->willResignActive();
            post(willResignActiveNotification);
            state_ = ApplicationState::inactive;
            break;
        case ApplicationState::inactive:
            if (state == ApplicationState::background) {
                // The state changes before the delegate is told, so didEnterBackground already
                // reads background.
                state_ = ApplicationState::background;
                if (delegate) delegate->didEnterBackground();
                post(didEnterBackgroundNotification);
            } else {
                state_ = ApplicationState::active;
                if (delegate) delegate->didBecomeActive();
                post(didBecomeActiveNotification);
            }
            break;
        case ApplicationState::background:
            if (delegate) delegate->willEnterForeground();
            post(willEnterForegroundNotification);
            state_ = ApplicationState::inactive;
            break;
        }
    }
}

void Application::terminate(int exitCode) {
    // Once a status is set, later calls return here, so the walk and the notification run only
    // once.
    if (terminationStatus_) return;
    terminationStatus_ = exitCode;
    setApplicationState(ApplicationState::background);
    post(willTerminateNotification);
    foundation::RunLoop::main().stop();
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
    // Each window is registered once, on being made key; a null window clears the key window
    // without being registered.
    if (window && std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
    keyWindow_ = window;
}

void Application::setUserInterfaceStyle(UserInterfaceStyle style) {
    if (style == style_) return;
    // The old traits are taken before style_ changes, so each window is handed the traits as they
    // were.
    const TraitCollection previous = TraitCollection::current();
    style_ = style;
    // The loop runs over a copy, so windows registered during traitsChanged do not disturb it.
    const auto windows = windows_;
    for (const auto& window : windows) window->traitsChanged(previous);
}

void Application::open(const std::string& url, std::function<void(bool)> completion) {
    openedURLs_.push_back(url);
    foundation::keepRecent(openedURLs_);
    // Without an opener the URL counts as not handed on; the completion is posted to the main run
    // loop and never runs inside open.
    const bool handed = opener_ ? opener_(url) : false;
    if (completion) foundation::RunLoop::main().post([completion, handed] { completion(handed); });
}

}  // namespace ui
