/*
 * State sits behind mutex_, while volume handlers are held in a separate observer list.
 * setOutputVolume notifies that list after the lock is released, so a handler can call
 * outputVolume() without deadlocking on the non-recursive mutex.
 */
#include "platform/av/AudioSession.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/foundation/SharedInstance.h"

namespace av {

std::string AudioSession::Error::printed() const {
    return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + message + "\"";
}

AudioSession& AudioSession::sharedInstance() {
    static foundation::SharedInstance<AudioSession> instance([] { return std::make_shared<AudioSession>(); });
    return instance.get();
}

AudioSession::AudioSession() = default;

// Every activation attempt is counted, failed or not. A failing one returns the stored error
// before active_ changes. Deactivation always succeeds.
std::optional<AudioSession::Error> AudioSession::setActive(bool active) {
    std::lock_guard lock(mutex_);
    if (active) {
        ++activations_;
        if (activationError_) return activationError_;
    }
    active_ = active;
    return std::nullopt;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

std::size_t AudioSession::activationCount() const {
    std::lock_guard lock(mutex_);
    return activations_;
}

float AudioSession::outputVolume() const {
    std::lock_guard lock(mutex_);
    return outputVolume_;
}

AudioSession::Observation AudioSession::observeOutputVolume(VolumeHandler handler) {
    return observers_.add(std::move(handler));
}

std::size_t AudioSession::outputVolumeObserverCount() const { return observers_.size(); }

void AudioSession::setOutputVolume(float volume) {
    // NaN is dropped before clamping, since clamp cannot order it. A value of 1.3 then becomes
    // 1.0, and a second 1.0 at the top of the scale returns at the equality check without
    // notifying anyone.
    if (std::isnan(volume)) return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    {
        std::lock_guard lock(mutex_);
        if (volume == outputVolume_) return;
        outputVolume_ = volume;
    }
    observers_.notify(volume);
}

void AudioSession::setActivationError(std::optional<Error> error) {
    std::lock_guard lock(mutex_);
    activationError_ = std::move(error);
}

}  // namespace av
