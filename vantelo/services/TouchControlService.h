#pragma once
#include <atomic>
#include <memory>

#include "platform/av/AudioSession.h"

namespace vantelo {

// The touch lock: while `isTouchesDisabled` is true the main screen ignores touches. The settings
// switch it on; a press on a volume button switches it off, which is why the audio session is
// kept active and its output volume watched.
class TouchControlService {
public:
    static TouchControlService& shared();

    TouchControlService();
    TouchControlService(const TouchControlService&) = delete;
    TouchControlService& operator=(const TouchControlService&) = delete;

    // Activates the audio session; on failure unlocks, posts "TouchesDisabled" and reports.
    void start();
    // (Re)starts the volume watch, so exactly one observation is live afterwards.
    void observeVolume();
    // The volume changed: unlock and tell the main screen. Runs where the session reports it.
    void volumeChanged();

    bool isTouchesDisabled() const { return isTouchesDisabled_; }
    void setTouchesDisabled(bool disabled) { isTouchesDisabled_ = disabled; }

    av::AudioSession& audioSession;
    // Written on the main thread and where the session reports volume changes.
    std::unique_ptr<av::AudioSession::Observation> outputVolumeObserve;

private:
    std::atomic<bool> isTouchesDisabled_{false};
};

}  // namespace vantelo
