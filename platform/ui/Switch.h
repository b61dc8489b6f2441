#pragma once
#include "platform/ui/Control.h"

namespace ui {

// An on/off switch. A tap toggles it and sends valueChanged; setOn() sends nothing.
class Switch : public Control {
public:
    explicit Switch(Rect frame = {});

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    Size intrinsicContentSize() const override { return {51, 31}; }

    std::optional<SnapshotText> snapshotText() override;

protected:
    void handleTouchUpInside(const Touch& touch) override;

private:
    bool on_ = false;
};

}  // namespace ui
