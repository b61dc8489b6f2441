#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {

// Segments of equal width. A tap on another segment selects it and sends valueChanged;
// setSelectedSegmentIndex() sends nothing.
class SegmentedControl : public Control {
public:
    static constexpr int noSegment = -1;

    explicit SegmentedControl(std::vector<std::string> titles = {}, Rect frame = {});

    int numberOfSegments() const { return static_cast<int>(titles_.size()); }
    std::optional<std::string> titleForSegment(int index) const;
    void setTitle(const std::string& title, int index);
    void insertSegment(const std::string& title, int index);
    void removeAllSegments();
    int selectedSegmentIndex() const { return selected_; }
    // An index outside the segments selects none.
    void setSelectedSegmentIndex(int index);
    // A person choosing segment `index` (for tests without a window).
    void selectSegment(int index);

    std::optional<SnapshotText> snapshotText() override;

protected:
    void handleTouchUpInside(const Touch& touch) override;

private:
    std::vector<std::string> titles_;
    int selected_ = noSegment;
};

}  // namespace ui
