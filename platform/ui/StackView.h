#pragma once
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

// Lays out its arranged views one after the other along its axis, each at its intrinsic length
// (or its current one), `spacing` apart, filling the stack's breadth. Hidden views take no room.
class StackView : public View {
public:
    enum class Axis { horizontal, vertical };

    explicit StackView(Rect frame = {});

    Axis axis() const { return axis_; }
    void setAxis(Axis axis);
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);
    const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return arranged_; }
    // Adds the view at the end, moving it there if it is arranged already. The view may be
    // given as an element of arrangedSubviews() itself: it is taken by value, so moving it does
    // not change what is moved.
    void addArrangedSubview(std::shared_ptr<View> view);
    // Inserts the view at `index` of the arranged views as they stand once the view itself has
    // left them (the end at most).
    void insertArrangedSubview(std::shared_ptr<View> view, std::size_t index);
    // Stops arranging the view; it stays a subview, as on the platform.
    void removeArrangedSubview(const View& view);
    void willRemoveSubview(View& subview) override;
    void layoutSubviews() override;

private:
    Axis axis_ = Axis::horizontal;
    double spacing_ = 0;
    std::vector<std::shared_ptr<View>> arranged_;
};

}  // namespace ui
