#pragma once
#include "platform/ui/Label.h"

namespace vantelo {

// A label whose text keeps a distance from its edges.
class EdgeInsetLabel : public ui::Label {
public:
    using ui::Label::Label;

    ui::EdgeInsets textInsets() const { return insets_; }
    void setTextInsets(ui::EdgeInsets insets);
    // The four numbers the interface files set.
    double topTextInset() const { return insets_.top; }
    void setTopTextInset(double inset);
    double leftTextInset() const { return insets_.left; }
    void setLeftTextInset(double inset);
    double bottomTextInset() const { return insets_.bottom; }
    void setBottomTextInset(double inset);
    double rightTextInset() const { return insets_.right; }
    void setRightTextInset(double inset);

    // The platform's text rectangle for the bounds shrunk by the insets, grown again by them.
    ui::Rect textRect(const ui::Rect& bounds, int numberOfLines) const override;
    // Draws into the rectangle shrunk by the insets.
    void drawText(const ui::Rect& rect) override;

private:
    ui::EdgeInsets insets_;
};

}  // namespace vantelo
