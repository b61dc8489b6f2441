#include "platform/ui/ApplicationMain.h"

#include <chrono>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TerminationSignals.h"

namespace ui {
namespace {

constexpr foundation::Nanoseconds timerLeeway = std::chrono::milliseconds(10);

}  // namespace

void launchApplication(const ApplicationDelegateFactory& makeDelegate, const ApplicationMainOptions& options) {
    const bool withStoryboard = Storyboard::hasInitialScene(options.mainStoryboard);
    Application::shared().launch(makeDelegate(), withStoryboard ? options.mainStoryboard : std::string());
    if (options.didLaunch) options.didLaunch();
}

int ApplicationMain(int argc, char** argv, const ApplicationDelegateFactory& makeDelegate,
                    const ApplicationMainOptions& options) {
    foundation::ProcessInfo::processInfo().setArguments(std::vector<std::string>(argv, argv + argc));
    auto& loop = foundation::RunLoop::main();
    loop.setClock(std::make_shared<foundation::SteadyClock>());
    // As the phone's system coalesces timers: the engine's ticks and the camera's frames, due a
    // few milliseconds apart, share a wake-up instead of waking the program twice.
    loop.setLeeway(timerLeeway);

    // Watched from before the launch: a signal during it is handled once the loop runs.
    TerminationSignals signals([](int) { foundation::RunLoop::main().post([] { Application::shared().terminate(0); }); });

    launchApplication(makeDelegate, options);
    auto& application = Application::shared();
    while (!application.terminationStatus()) loop.run();
    return *application.terminationStatus();
}

}  // namespace ui
