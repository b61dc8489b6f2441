/*
 * Stops and restarts measuring around the screens opened over the main screen. Pausing sets the
 * engine's hold flag directly. Resuming clears it through setHold only when no latched hold
 * stands, and it refreshes the main screen whenever that is the screen returned to.
 */
#include "vantelo/main/MeasuringPause.h"

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "vantelo/support/AppState.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/measure/Core.h"
#include "vantelo/main/ReturnedToMainDelegate.h"

namespace vantelo {

void pauseMeasuring() {
    CameraService::shared().stop();
    Core::shared().onHold = true;
    ui::Application::shared().setIdleTimerDisabled(false);
}

void resumeMeasuring(const ui::ViewController& screen, const std::weak_ptr<ReturnedToMainDelegate>& mainViewDelegate) {
    // A screen that is only covered by another one is not leaving, so the pause stays in force.
    if (!screen.isBeingDismissed()) return;
    auto mainScreen = mainViewDelegate.lock();
    if (!mainScreen) return;
    if (!AppState::isHoldLatched()) {
        Core::shared().setHold(false);
        ui::Application::shared().setIdleTimerDisabled(true);
    }
    mainScreen->updateHoldState();
}

}  // namespace vantelo
