#pragma once

namespace vantelo {

// Told when the user taps a tooltip's primary button ("learn more").
class TooltipViewDelegate {
public:
    virtual ~TooltipViewDelegate() = default;
    virtual void tooltipPrimaryButtonTapped() = 0;
};

}  // namespace vantelo
