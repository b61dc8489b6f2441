#include "vantelo/measure/CoreCameraService.h"

#include <utility>

namespace vantelo {
namespace {

// A function-local static: the camera installs itself during static initialisation, which may
// run before this file's own.
std::function<CoreCameraService&()>& installed() {
    static std::function<CoreCameraService&()> shared;
    return shared;
}

}  // namespace

CoreCameraService* CoreCameraService::shared() {
    const auto& shared = installed();
    return shared ? &shared() : nullptr;
}

void CoreCameraService::install(std::function<CoreCameraService&()> shared) { installed() = std::move(shared); }

}  // namespace vantelo
