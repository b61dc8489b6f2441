#pragma once
// Handles to `this` typed as the class that asks, for objects that inherit shared ownership from a
// base (`class Window : public View`, `View : std::enable_shared_from_this<View>`): a completion
// or an action captures `weakFrom(this)` and gets a `std::weak_ptr<Window>` back, without a cast
// at every delegate and target.
//
//     loop.post([weak = foundation::weakFrom(this)] { if (auto self = weak.lock()) self->finish(); });
//
// Both share the object's own control block (they alias it), so they expire with the object.
#include <memory>

namespace foundation {

template <typename T>
concept SharedFromThis = requires(T* object) { object->weak_from_this(); };

// Empty while no shared_ptr owns the object (in its constructor, or on the stack).
template <SharedFromThis T>
std::weak_ptr<T> weakFrom(T* self) {
    auto owner = self->weak_from_this().lock();
    if (!owner) return {};
    return std::shared_ptr<T>(std::move(owner), self);
}

// Throws std::bad_weak_ptr while no shared_ptr owns the object, as shared_from_this does.
template <SharedFromThis T>
std::shared_ptr<T> sharedFrom(T* self) {
    return std::shared_ptr<T>(self->shared_from_this(), self);
}

}  // namespace foundation
