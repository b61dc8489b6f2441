#pragma once
// A view of class T from the nib named after the class (without namespace): the nib's first
// object, which must be a T. A missing nib, or a first object of another class, is a programming
// error naming the nib.
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/ui/InterfaceError.h"
#include "platform/ui/Nib.h"
#include "platform/ui/View.h"

namespace vantelo {

// The class's own name: "vantelo::TextTooltipView" gives "TextTooltipView".
std::string classNameWithoutNamespace(const std::type_info& type);

template <typename T>
std::shared_ptr<T> loadFromNib() {
    const std::string name = classNameWithoutNamespace(typeid(T));
    const auto objects = ui::Nib::instantiate(name);
    auto view = objects.empty() ? nullptr : std::dynamic_pointer_cast<T>(objects.front());
    if (!view) ui::reportProgrammingError("the first object of nib \"" + name + "\" is not a " + name);
    return view;
}

}  // namespace vantelo
