#pragma once

namespace vantelo {

// Told after the lux meter's link status changed (the developer screen). Held weakly.
class HiokiServiceDelegate {
public:
    virtual ~HiokiServiceDelegate() = default;
    virtual void bleStatusChanged() = 0;
};

}  // namespace vantelo
