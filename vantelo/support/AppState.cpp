#include "vantelo/support/AppState.h"

#include <atomic>

#include "platform/foundation/SharedInstance.h"

namespace vantelo {
namespace {

std::atomic<bool> holdLatched{false};
std::atomic<bool> dialogShown{false};

// A new launch (and each test) starts with the latch released, like the shared instances.
[[maybe_unused]] const bool resetRegistered = [] {
    foundation::SharedInstances::registerReset([] {
        holdLatched = false;
        dialogShown = false;
    });
    return true;
}();

}  // namespace

bool AppState::isHoldLatched() { return holdLatched; }

void AppState::setHoldLatched(bool latched) { holdLatched = latched; }

}  // namespace vantelo

namespace vantelo {

bool AppState::appOpenDialogShown() { return dialogShown; }

void AppState::setAppOpenDialogShown(bool shown) { dialogShown = shown; }

}  // namespace vantelo
