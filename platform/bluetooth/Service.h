#pragma once
// A service of a peripheral, as discovered. Its characteristics are none until they were
// discovered (an empty list is a discovery that found none).
#include <memory>
#include <optional>
#include <vector>

#include "platform/bluetooth/Characteristic.h"
#include "platform/bluetooth/UUID.h"

namespace bluetooth {

class Service {
public:
    explicit Service(UUID uuid) : uuid_(std::move(uuid)) {}
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    const UUID& uuid() const { return uuid_; }
    const std::optional<std::vector<std::shared_ptr<Characteristic>>>& characteristics() const { return characteristics_; }
    void setCharacteristics(std::optional<std::vector<std::shared_ptr<Characteristic>>> list) {
        characteristics_ = std::move(list);
    }

private:
    UUID uuid_;
    std::optional<std::vector<std::shared_ptr<Characteristic>>> characteristics_;
};

}  // namespace bluetooth
