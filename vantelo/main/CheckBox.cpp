/*
 * Makes a button that flips between a checked and an unchecked image on each touch-up-inside, with
 * a selection haptic.
 */
#include "vantelo/main/CheckBox.h"

#include "platform/foundation/WeakFrom.h"
#include "platform/ui/ImageResource.h"
#include "platform/ui/SelectionFeedbackGenerator.h"

namespace vantelo {

CheckBox::CheckBox(ui::Rect frame)
    : ui::Button(frame), checkedImage_(ui::requiredImage("Checkbox-On")),
      uncheckedImage_(ui::requiredImage("Checkbox-Off")) {}

void CheckBox::awakeFromNib() {
    ui::Button::awakeFromNib();
    // sharedFrom needs the box to be owned by a shared_ptr already. Every load resets the box to
    // unchecked.
    addTarget(foundation::sharedFrom(this), &CheckBox::buttonClicked, ui::ControlEvents::touchUpInside);
    checked_ = false;
    setImage(uncheckedImage_, ui::ControlState::normal);
}

void CheckBox::buttonClicked(ui::Button& sender) {
    ui::SelectionFeedbackGenerator().selectionChanged();
    // The haptic fires even for another sender, but only a tap on this box flips it.
    if (&sender != this) return;
    checked_ = !checked_;
    setImage(checked_ ? checkedImage_ : uncheckedImage_, ui::ControlState::normal);
}

}  // namespace vantelo
