#pragma once
// Small pieces the storyboards of the screens share when they build a scene's view tree in code:
// placing a view, a white label, a white-titled button, a bottom button, the safe area, a column
// over it, and a black root view with the close button in its top right corner. Every screen
// library uses them, so they lie below all of them.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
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

// A view of class `V` over its superview's safe area, as that view's own insets give it when laid
// out: a sheet, which starts below the status bar, has no top inset of its own; a full screen has
// the status bar's or the sensor housing's. Its bottom keeps `bottomGap` above the safe area's
// bottom (above the home indicator where there is one), or lies at the superview's bottom edge for
// a panel that reaches it. Its frame follows a change of the window's safe area.
template <typename V>
class OverSafeArea : public V {
public:
    using V::V;
    double bottomGap = 0;            // points above the safe area's bottom
    bool reachesBottomEdge = false;  // the bottom edge of the superview instead

    void didMoveToWindow() override {
        V::didMoveToWindow();
        this->setNeedsLayout();
    }

    void layoutSubviews() override {
        if (auto holder = this->superview()) {
            const ui::EdgeInsets safe = holder->safeAreaInsets();
            const ui::Rect b = holder->bounds(), f = this->frame();
            const double top = b.minY() + safe.top;
            const double bottom = reachesBottomEdge ? b.maxY() : b.maxY() - safe.bottom - bottomGap;
            const ui::Rect over{f.minX(), top, f.width(), std::max(0.0, bottom - top)};
            if (f != over) this->setFrame(over);
        }
        V::layoutSubviews();
    }
};

// A view of class `V` that places what depends on its safe area when it lays out, from its own
// insets (the part of the window's safe area it overlaps), at every layout pass: `place` gets the
// view. A screen builds what does not depend on the safe area and leaves the rest to `place`.
template <typename V = ui::View>
class PlacedFromSafeArea : public V {
public:
    using V::V;
    std::function<void(V&)> place;

    void didMoveToWindow() override {
        V::didMoveToWindow();
        this->setNeedsLayout();
    }

    void layoutSubviews() override {
        if (place) place(*this);
        V::layoutSubviews();
    }
};

// Moves `view` down to `y`, keeping its left edge and width, and makes it `height` tall: for `place`.
inline void setTop(ui::View& view, double y, double height) {
    const ui::Rect f = view.frame();
    if (f.minY() != y || f.height() != height) view.setFrame({f.minX(), y, f.width(), height});
}
inline void setTop(ui::View& view, double y) { setTop(view, y, view.frame().height()); }

// The root of the screen `view` lies in (the view its controller owns), and how far below the
// root's top the top of `view` lies (a scroll view's offset does not count: what it holds scrolls).
struct InScreen {
    const ui::View* root;
    double top;
};
inline InScreen inScreen(const ui::View& view) {
    InScreen found{&view, 0};
    while (!found.root->owningViewController() && found.root->superview()) {
        found.top += found.root->frame().minY();
        found.root = found.root->superview().get();
    }
    return found;
}

// The one way to place a top: where a view lies in `view` that a phone with a 20-point status bar
// shows `y` points below the screen's top, as far below the safe area's top of the screen's root
// as it lies there below the status bar, and never less than `atLeast` (`y` unless told) below the
// root's top: a sheet, which has no top inset of its own, keeps it there. In the coordinates of
// `view` (of its content, for a scroll view), read when `view` lays out, from its screen's own
// safe area.
inline double belowStatusBar(double y, const ui::View& view, std::optional<double> atLeast = std::nullopt) {
    const InScreen screen = inScreen(view);
    return std::max(atLeast.value_or(y), screen.root->safeAreaInsets().top + y - 20) - screen.top;
}

// The screen's middle in `view`: the screen's root reaches the screen's bottom edge whether it fills
// the screen or is a sheet below the status bar. Read when `view` lays out.
inline double screenMiddle(const ui::View& view) {
    const InScreen screen = inScreen(view);
    return screen.root->bounds().maxY() - ui::Screen::main().bounds().height() / 2 - screen.top;
}

// The bottom of the safe area of `view`, in its coordinates, from which bottom buttons keep their
// distance (above the home indicator where there is one); read when it lays out.
inline double safeBottom(const ui::View& view) { return view.bounds().maxY() - view.safeAreaInsets().bottom; }

// A scroll view over the safe area of `root` for content that may not fit a small phone, as a
// storyboard's scroll view would hold it; place the content in its coordinates (`belowStatusBar`
// with the scroll view, when its root lays out), then call fitContent. `S` is the scroll view's class where a screen needs one of
// its own kind. It lies over `root`'s own safe area once laid out.
template <typename S = ui::ScrollView>
std::shared_ptr<OverSafeArea<S>> safeScrollView(ui::View& root) {
    auto scroll = std::make_shared<OverSafeArea<S>>(root.bounds());
    scroll->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);
    root.addSubview(scroll);
    return scroll;
}

// The column primitive and its content fit, by the names the scenes use.
using ui::ColumnScrollView;
using ui::fitContent;

// A column scroll view over the safe area of `root` (as safeScrollView). Its `place` puts what
// depends on the safe area once the column lies over it, before the column lays out.
using PlacedColumn = OverSafeArea<PlacedFromSafeArea<ColumnScrollView>>;
inline std::shared_ptr<PlacedColumn> columnScrollView(ui::View& root) { return safeScrollView<PlacedFromSafeArea<ColumnScrollView>>(root); }

// A black view as large as the screen, the root of most screens; what depends on the safe area its
// `place` puts when it lays out.
inline std::shared_ptr<PlacedFromSafeArea<>> blackRoot() {
    auto root = std::make_shared<PlacedFromSafeArea<>>(ui::Screen::main().bounds());
    root->setBackgroundColor(ui::Color::blackColor());
    return root;
}

// A screen's ✕: a fixed distance below the top of its screen's own safe area, measured when it is
// laid out, so that it lies level on every model: in a sheet, which starts below the status bar,
// as far from the sheet's top edge on a notched phone as on one with a home button.
class CloseButton : public ui::Button {
public:
    static constexpr double kTopMargin = 16;      // points below a top edge without a status bar
    static constexpr double kBelowStatusBar = 28;  // points below a 20-point status bar's top: 8 below it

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
        // In a scroll view's content the ✕ scrolls with it.
        auto holder = superview();
        if (!holder) return;
        const double top = belowStatusBar(kBelowStatusBar, *holder, kTopMargin);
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
    add(root, close, {root.bounds().width() - 60, CloseButton::kTopMargin, 44, 44}, ui::AutoresizingMask::flexibleLeftMargin);
    close->setTitle("✕", ui::ControlState::normal);
    close->setTitleColor(color, ui::ControlState::normal);
    close->addTarget(self, action, ui::ControlEvents::touchUpInside);
    return close;
}

// A screen's black root view with its close button in the top right corner.
template <typename T>
std::shared_ptr<PlacedFromSafeArea<>> screenWithCloseButton(T& screen, void (T::*action)(ui::Button&), const std::string& outletName) {
    auto root = blackRoot();
    closeButton(*root, screen, action, outletName);
    return root;
}

}  // namespace vantelo::scene
