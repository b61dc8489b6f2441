#pragma once

namespace ui {

// The tick of a changed selection (recorded).
class SelectionFeedbackGenerator {
public:
    void prepare() {}
    void selectionChanged() const;
};

}  // namespace ui
