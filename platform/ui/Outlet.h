#pragma once
// An outlet: a connection from a controller (or view) to an object of its interface file. The
// scene's builder connects it; using it before the view loaded (or when the file lacks it) is a
// programming error naming the outlet. Outlets hold their object strongly, so a constraint or a
// view that a screen removes and adds again stays alive in between.
#include <memory>
#include <string>
#include <type_traits>

#include "platform/ui/InterfaceError.h"
#include "platform/ui/View.h"

namespace ui {

template <typename T>
class Outlet {
public:
    explicit Outlet(std::string name) : name_(std::move(name)) {}

    // Connects `object`; a view learns the outlet's name (for the text snapshot).
    const std::shared_ptr<T>& connect(std::shared_ptr<T> object) {
        if constexpr (std::is_base_of_v<View, T>) {
            if (object) object->setOutletName(name_);
        }
        object_ = std::move(object);
        return object_;
    }
    bool isConnected() const { return object_ != nullptr; }
    const std::string& name() const { return name_; }

    T* operator->() const { return &require(); }
    T& operator*() const { return require(); }
    // The object; a programming error when not connected.
    const std::shared_ptr<T>& get() const {
        require();
        return object_;
    }
    operator std::shared_ptr<T>() const { return get(); }

private:
    T& require() const {
        if (!object_) throw InterfaceError("outlet \"" + name_ + "\" used before it was connected (is the view loaded?)");
        return *object_;
    }

    std::string name_;
    std::shared_ptr<T> object_;
};

}  // namespace ui
