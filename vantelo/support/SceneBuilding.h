#pragma once
// Small pieces the storyboards of the screens share when they build a scene's view tree in code:
// placing a view, a white label, a white-titled button, a bottom button, the safe area, a column
// over it, and a black root view with the close button in its top right corner. Every screen
// library uses them, so they lie below all of them.
#include <algorithm>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/ColumnScrollView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace vantelo::scene {

inline constexpr unsigned kWide = ui::AutoresizingMask::flexibleWidth;

// Adds `child` to `parent` at `frame`.
template <typename T>
std::shared_ptr<T> add(ui::View& parent, std::shared_ptr<T> child, ui::Rect frame, unsigned mask = kWide) {
    child->setFrame(frame);
    child->setAutoresizingMask(mask);
    parent.addSubview(child);
    return child;
}

// A white label, left-aligned unless told otherwise; `lines` 0 wraps without limit. `L` is the
// label's class where a screen needs a label of its own kind.
template <typename L = ui::Label>
std::shared_ptr<L> text(const ui::Font& font, int lines = 0, ui::TextAlignment alignment = ui::TextAlignment::left) {
    auto made = std::make_shared<L>();
    made->setFont(font);
    made->setTextColor(ui::Color::whiteColor());
    made->setTextAlignment(alignment);
    made->setNumberOfLines(lines);
    return made;
}

// A button with a white title; the outlet name makes a button reachable that no outlet holds.
inline std::shared_ptr<ui::Button> titled(const std::string& outletName = {}) {
    auto button = std::make_shared<ui::Button>();
    button->setTitleColor(ui::Color::whiteColor(), ui::ControlState::normal);
    if (!outletName.empty()) button->setOutletName(outletName);
    return button;
}

enum class ButtonStyle { primary, secondary };

// A wide button that keeps its distance to the bottom edge: filled (primary) or outlined
// (secondary, the screen colours its border).
inline std::shared_ptr<ui::Button> bottomButton(ui::View& parent, ui::Rect frame, ButtonStyle style) {
    auto button = add(parent, titled(), frame, kWide | ui::AutoresizingMask::flexibleTopMargin);
    if (style == ButtonStyle::primary) {
        button->setBackgroundColor(ui::Color::named("color-button"));
    } else {
        button->layer().setBorderWidth(1);
    }
    button->layer().setCornerRadius(8);
    return button;
}

// The same, calling `action` on `screen` when tapped.
template <typename T>
std::shared_ptr<ui::Button> bottomButton(ui::View& parent, ui::Rect frame, ButtonStyle style, const std::shared_ptr<T>& screen,
                                         void (T::*action)(ui::Button&)) {
    auto button = bottomButton(parent, frame, style);
    button->addTarget(screen, action, ui::ControlEvents::touchUpInside);
    return button;
}

// The screen's safe area: what neither the status bar, the sensor housing nor the home indicator
// takes. Screens are built for the display they are shown on, so its insets are known when they are.
inline ui::EdgeInsets safeInsets() { return ui::Screen::main().safeAreaInsets(); }
inline ui::Rect safeBounds() { return ui::Screen::main().bounds().inset(safeInsets()); }

// The top of a control along the top edge: `margin` below the top of a display without a status
// bar, and 8 points below the safe area's top where it has one.
inline double topEdge(double margin = 16) { return std::max(margin, safeInsets().top + 8); }

// How far the safe area's top lies below a 20-point status bar's: top-anchored views move down by
// it, so a screen keeps the layout it has on a home-button phone below the sensor housing.
inline double topShift() { return std::max(0.0, safeInsets().top - 20); }

// Where a view lies that a phone with a 20-point status bar shows `y` points below the screen's
// top: as far below the safe area's top as it lies there below the status bar (moved down by
// topShift()), in the coordinates of a view whose top lies `containerTop` below the screen's (a
// scroll view over the safe area: its frame's top).
inline double belowStatusBar(double y, double containerTop = 0) { return y + topShift() - containerTop; }

// The bottom of the safe area, from which bottom buttons keep their distance (above the home
// indicator where there is one).
inline double safeBottom() { return safeBounds().maxY(); }

// A view of class `V` that starts at the top of its superview's safe area, as that view's own
// insets give it when laid out: a sheet, which starts below the status bar, has no top inset of
// its own; a full screen has the status bar's or the sensor housing's. Its bottom edge stays where
// the screen put it (above the home indicator, or at the screen's edge for a panel that reaches
// it), and follows a sheet's height as the autoresizing mask has it.
template <typename V>
class OverSafeArea : public V {
public:
    using V::V;

    void didMoveToWindow() override {
        V::didMoveToWindow();
        this->setNeedsLayout();
    }

    void layoutSubviews() override {
        if (auto holder = this->superview()) {
            const double top = holder->bounds().minY() + holder->safeAreaInsets().top;
            const ui::Rect f = this->frame();
            if (f.minY() != top) this->setFrame({f.minX(), top, f.width(), std::max(0.0, f.maxY() - top)});
        }
        V::layoutSubviews();
    }
};

// A scroll view over the safe area of `root` for content that may not fit a small phone, as a
// storyboard's scroll view would hold it; lay the content out in its coordinates, then call
// fitContent. `S` is the scroll view's class where a screen needs one of its own kind. Built for
// the screen's safe area, it moves to `root`'s own when laid out.
template <typename S = ui::ScrollView>
std::shared_ptr<S> safeScrollView(ui::View& root) {
    auto scroll = std::make_shared<OverSafeArea<S>>(safeBounds());
    scroll->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);
    root.addSubview(scroll);
    return scroll;
}

// The column primitive and its content fit, by the names the scenes use.
using ui::ColumnScrollView;
using ui::fitContent;

// A column scroll view over the safe area of `root` (as safeScrollView).
inline std::shared_ptr<ColumnScrollView> columnScrollView(ui::View& root) { return safeScrollView<ColumnScrollView>(root); }

// A black view as large as the screen, the root of most screens.
inline std::shared_ptr<ui::View> blackRoot() {
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(ui::Color::blackColor());
    return root;
}

// A screen's ✕: a fixed distance below the top of its screen's own safe area, measured when it is
// laid out, so that it lies level on every model: in a sheet, which starts below the status bar,
// as far from the sheet's top edge on a notched phone as on one with a home button.
class CloseButton : public ui::Button {
public:
    static constexpr double kTopMargin = 16;        // points below a top edge without a status bar
    static constexpr double kBelowSafeAreaTop = 8;  // points below the safe area's top

    void didMoveToWindow() override {
        ui::Button::didMoveToWindow();
        setNeedsLayout();
    }

    void layoutSubviews() override {
        place();
        ui::Button::layoutSubviews();
    }

private:
    void place() {
        // The screen's root view, and how far below its top the view holding the ✕ starts (a
        // scroll view's content scrolls the ✕ with it, so its offset does not count).
        double holderTop = 0;
        std::shared_ptr<ui::View> screenRoot = superview();
        while (screenRoot && !screenRoot->owningViewController() && screenRoot->superview()) {
            holderTop += screenRoot->frame().minY();
            screenRoot = screenRoot->superview();
        }
        if (!screenRoot) return;
        const double top = std::max(kTopMargin, screenRoot->safeAreaInsets().top + kBelowSafeAreaTop) - holderTop;
        if (frame().minY() != top) setFrame({frame().minX(), top, frame().width(), frame().height()});
    }
};

// The close button ("✕", named `outletName`, titled in `color`) in the top right corner of
// `root`, which calls `action` on `screen`. A screen whose other views would cover it adds it last.
template <typename T>
std::shared_ptr<ui::Button> closeButton(ui::View& root, T& screen, void (T::*action)(ui::Button&), const std::string& outletName,
                                        const ui::Color& color = ui::Color::whiteColor()) {
    auto self = std::dynamic_pointer_cast<T>(screen.shared_from_this());
    // In a scroll view over the safe area it scrolls with the content (nothing passes under it).
    auto close = std::make_shared<CloseButton>();
    close->setTitleColor(ui::Color::whiteColor(), ui::ControlState::normal);
    close->setOutletName(outletName);
    add(root, close, {root.bounds().width() - 60, topEdge() - root.frame().minY(), 44, 44}, ui::AutoresizingMask::flexibleLeftMargin);
    close->setTitle("✕", ui::ControlState::normal);
    close->setTitleColor(color, ui::ControlState::normal);
    close->addTarget(self, action, ui::ControlEvents::touchUpInside);
    return close;
}

// A screen's black root view with its close button in the top right corner.
template <typename T>
std::shared_ptr<ui::View> screenWithCloseButton(T& screen, void (T::*action)(ui::Button&), const std::string& outletName) {
    auto root = blackRoot();
    closeButton(*root, screen, action, outletName);
    return root;
}

}  // namespace vantelo::scene
