/*
 * Keeps the touch lock in step with the audio session. observeVolume activates the session through
 * start and replaces any earlier volume observation. Every volume change, and every activation
 * failure, clears the lock and posts touchesDisabled for the main screen. One shared instance
 * holds the lock state.
 */
#include "vantelo/services/TouchControlService.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstance.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/support/NotificationName.h"

namespace vantelo {

TouchControlService& TouchControlService::shared() {
    static foundation::SharedInstance<TouchControlService> instance(
        [] { return std::make_shared<TouchControlService>(); });
    return instance.get();
}

TouchControlService::TouchControlService() : audioSession(av::AudioSession::sharedInstance()) {}

void TouchControlService::start() {
    // setActive yields an error only on failure; success leaves the lock as it is.
    auto error = audioSession.setActive(true);
    if (!error) return;
    isTouchesDisabled_ = false;
    foundation::NotificationCenter::defaultCenter().post(NotificationName::touchesDisabled);
    AnalyticsService::shared().logError(ErrorCode::audioSessionNotActivated,
                                        "The exception thrown " + error->printed() + ")");
}

void TouchControlService::observeVolume() {
    foundation::log("Initializing Touch Control Service");
    start();
    // Invalidating the old observation first stops a repeated call from leaving two watches that
    // would both fire.
    if (outputVolumeObserve) outputVolumeObserve->invalidate();
    outputVolumeObserve = std::make_unique<av::AudioSession::Observation>(
        audioSession.observeOutputVolume([this](float) { volumeChanged(); }));
}

void TouchControlService::volumeChanged() {
    foundation::log("Volume change observed");
    isTouchesDisabled_ = false;
    foundation::NotificationCenter::defaultCenter().post(NotificationName::touchesDisabled);
}

}  // namespace vantelo
