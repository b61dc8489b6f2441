#pragma once
#include "platform/ui/HapticRecorder.h"

namespace ui {

// A tap of the haptic engine (recorded).
class ImpactFeedbackGenerator {
public:
    explicit ImpactFeedbackGenerator(ImpactStyle style = ImpactStyle::medium) : style_(style) {}
    void prepare() {}
    void impactOccurred() const;

private:
    ImpactStyle style_;
};

}  // namespace ui
