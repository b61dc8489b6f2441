#include "platform/av/AudioSession.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/foundation/SharedInstance.h"

namespace av {

struct AudioSession::Observation::Registry {
    std::mutex mutex;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::shared_ptr<VolumeHandler>> handlers;
};

AudioSession::Observation::Observation(Observation&& other) noexcept
    : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)) {}

AudioSession::Observation& AudioSession::Observation::operator=(Observation&& other) noexcept {
    if (this != &other) {
        invalidate();
        registry_ = std::move(other.registry_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

AudioSession::Observation::~Observation() { invalidate(); }

void AudioSession::Observation::invalidate() {
    if (auto registry = registry_.lock()) {
        std::lock_guard lock(registry->mutex);
        registry->handlers.erase(id_);
    }
    registry_.reset();
    id_ = 0;
}

bool AudioSession::Observation::isValid() const {
    auto registry = registry_.lock();
    if (!registry) return false;
    std::lock_guard lock(registry->mutex);
    return registry->handlers.count(id_) > 0;
}

std::string AudioSession::Error::printed() const {
    return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + message + "\"";
}

AudioSession& AudioSession::sharedInstance() {
    static foundation::SharedInstance<AudioSession> instance([] { return std::make_shared<AudioSession>(); });
    return instance.get();
}

AudioSession::AudioSession() : observers_(std::make_shared<Observation::Registry>()) {}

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
    std::lock_guard lock(observers_->mutex);
    auto id = observers_->nextId++;
    observers_->handlers.emplace(id, std::make_shared<VolumeHandler>(std::move(handler)));
    return Observation(observers_, id);
}

std::size_t AudioSession::outputVolumeObserverCount() const {
    std::lock_guard lock(observers_->mutex);
    return observers_->handlers.size();
}

void AudioSession::setOutputVolume(float volume) {
    if (std::isnan(volume)) return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    {
        std::lock_guard lock(mutex_);
        if (volume == outputVolume_) return;
        outputVolume_ = volume;
    }
    std::vector<std::pair<std::uint64_t, std::shared_ptr<VolumeHandler>>> handlers;
    {
        std::lock_guard lock(observers_->mutex);
        handlers.assign(observers_->handlers.begin(), observers_->handlers.end());
    }
    for (const auto& [id, handler] : handlers) {
        {
            // An observation invalidated by an earlier handler of this change is not called.
            std::lock_guard lock(observers_->mutex);
            if (!observers_->handlers.count(id)) continue;
        }
        (*handler)(volume);
    }
}

void AudioSession::setActivationError(std::optional<Error> error) {
    std::lock_guard lock(mutex_);
    activationError_ = std::move(error);
}

}  // namespace av
