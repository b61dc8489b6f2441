#include "vantelo/main/CheckBox.h"

#include "platform/ui/InterfaceError.h"
#include "platform/ui/SelectionFeedbackGenerator.h"

namespace vantelo {
namespace {

std::shared_ptr<const ui::Image> requiredImage(const std::string& name) {
    auto image = ui::Image::named(name);
    if (!image) ui::reportProgrammingError("no image named \"" + name + "\" in the resources");
    return image;
}

}  // namespace

CheckBox::CheckBox(ui::Rect frame)
    : ui::Button(frame), checkedImage_(requiredImage("Checkbox-On")), uncheckedImage_(requiredImage("Checkbox-Off")) {}

void CheckBox::awakeFromNib() {
    ui::Button::awakeFromNib();
    auto self = std::static_pointer_cast<CheckBox>(shared_from_this());
    addTarget(self, &CheckBox::buttonClicked, ui::ControlEvents::touchUpInside);
    checked_ = false;
    setImage(uncheckedImage_, ui::ControlState::normal);
}

void CheckBox::buttonClicked(ui::Button& sender) {
    ui::SelectionFeedbackGenerator().selectionChanged();
    if (&sender != this) return;
    checked_ = !checked_;
    setImage(checked_ ? checkedImage_ : uncheckedImage_, ui::ControlState::normal);
}

}  // namespace vantelo
