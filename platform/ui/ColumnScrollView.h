#pragma once
// A scroll view whose content is a column, as a storyboard's stack of texts in a scroll view
// would lay it out: the `flowing` views keep their places unless one above them grew (a label
// grows to the lines its text takes), and the `bottomButtons` sit at the bottom of the scroll
// view, `bottomMargin` above its end, when the content above them leaves room, else right below
// it, where a swipe reaches them; a button whose title may take several lines grows to them. The
// content is as tall as what it holds and `bottomMargin` below it, so it scrolls only where that
// is taller than the scroll view. It lays this out at every layout pass, so a sheet's smaller
// height and texts set after loading count.
#include <memory>
#include <vector>

#include "platform/ui/ScrollView.h"

namespace ui {

class ColumnScrollView : public ScrollView {
public:
    using ScrollView::ScrollView;

    std::vector<std::shared_ptr<View>> flowing;
    std::vector<std::shared_ptr<View>> bottomButtons;
    double gap = 8;            // points at least between two flowing views
    double buttonSpacing = 12; // points between two bottom buttons, and above the first
    double bottomMargin = 16;  // points

    void layoutSubviews() override;
};

// Makes `scroll`'s content as tall as the shown views it holds and `bottomMargin` below them: it
// scrolls only where that is taller than the scroll view.
void fitContent(ScrollView& scroll, double bottomMargin = 16);

}  // namespace ui
