#pragma once
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace vantelo {

// A button that toggles between the images "Checkbox-Off" and "Checkbox-On".
class CheckBox : public ui::Button {
public:
    explicit CheckBox(ui::Rect frame = {});

    const std::shared_ptr<const ui::Image>& checkedImage() const { return checkedImage_; }
    const std::shared_ptr<const ui::Image>& uncheckedImage() const { return uncheckedImage_; }
    bool isChecked() const { return checked_; }

    // After loading: listens to its own touch-up-inside, unchecked.
    void awakeFromNib() override;
    // A selection haptic; the check box itself flips and shows its state.
    void buttonClicked(ui::Button& sender);

private:
    std::shared_ptr<const ui::Image> checkedImage_;
    std::shared_ptr<const ui::Image> uncheckedImage_;
    bool checked_ = false;
};

}  // namespace vantelo
