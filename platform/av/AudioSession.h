#pragma once
// The application's audio session: activation and the device's output volume, which a press on
// a volume button changes. Headless: the volume is whatever the host or a test sets
// (`setOutputVolume`, 0…1), and activation succeeds unless a test makes it fail.
//
// Observing "outputVolume" works like key-value observation: no initial call; the handler runs on
// the thread that changed the volume, once per actual change (setting the same volume again, as
// a button press at the end of the scale does, changes nothing); an observation stops when
// invalidated or destroyed. Safe from any thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/ObserverList.h"

namespace av {

class AudioSession {
public:
    struct Error {
        std::string domain;
        std::int64_t code = 0;
        std::string message;
        // `Error Domain=NSOSStatusErrorDomain Code=561017449 "Session activation failed"`
        std::string printed() const;
        bool operator==(const Error&) const = default;
    };

    using VolumeHandler = std::function<void(float outputVolume)>;

    using Observation = foundation::Observation;

    static AudioSession& sharedInstance();

    AudioSession();
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    // None on success; the platform's error when it refuses (the session's state is unchanged).
    std::optional<Error> setActive(bool active);
    bool isActive() const;
    std::size_t activationCount() const;  // successful and failed attempts to activate

    float outputVolume() const;  // 0…1
    [[nodiscard]] Observation observeOutputVolume(VolumeHandler handler);
    std::size_t outputVolumeObserverCount() const;

    // The device's side: the volume as the buttons leave it (clamped to 0…1; NaN is ignored).
    void setOutputVolume(float volume);
    // Every later activation fails with `error` (none: they succeed again).
    void setActivationError(std::optional<Error> error);

private:
    mutable std::mutex mutex_;
    bool active_ = false;
    std::size_t activations_ = 0;
    float outputVolume_ = 0.5f;
    std::optional<Error> activationError_;
    foundation::ObserverList<float> observers_;
};

}  // namespace av
