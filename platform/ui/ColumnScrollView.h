#pragma once
// A scroll view whose content is a column, as a storyboard's stack of texts in a scroll view
// would lay it out. Every layout pass starts again from the places the screen built: the
// `flowing` views keep their built places unless one above them needs more room than it was built
// with (a label grows to the lines its text takes, and back to its built height when its text
// becomes shorter; a vertical stack to the views it shows), and a hidden one gives up its place
// and the spacing above it, so the views below close up, each keeping its spacing to the one
// above. The `bottomButtons` sit at the bottom of the scroll view, `bottomMargin` above
// its end, when the content above them leaves room, else right below it, where a swipe reaches
// them; a button whose title may take several lines grows to them. The content is as tall as what
// it holds and `bottomMargin` below it, so it scrolls only where that is taller than the scroll
// view. A sheet's smaller height and texts set after loading count at the next pass; nothing
// depends on the passes before.
//
// The built place of a view is its frame's top and height as the screen set them: a top or a
// height the screen sets again (from its `place` when the safe area changes, say) is built so from
// then on; the column tells its own frames apart from the screen's by remembering what it gave
// each view.
#include <memory>
#include <unordered_map>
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

private:
    // Where the screen built a view (top and height), and the frame the column gave it last.
    struct Place {
        double top = 0, height = 0;
        Rect given;
    };
    Place& builtPlace(const View& view);
    void give(View& view, double top, double height);

    std::unordered_map<const View*, Place> places_;
};

// Makes `scroll`'s content as tall as the shown views it holds and `bottomMargin` below them: it
// scrolls only where that is taller than the scroll view.
void fitContent(ScrollView& scroll, double bottomMargin = 16);

}  // namespace ui
