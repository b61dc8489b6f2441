#pragma once
// Small pieces the storyboards of the screens share when they build a scene's view tree in code:
// placing a view, a white label, a white-titled button, a bottom button, and a black root view
// with the close button in its top right corner.
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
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

// A black view as large as the screen, the root of most screens.
inline std::shared_ptr<ui::View> blackRoot() {
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(ui::Color::blackColor());
    return root;
}

// The close button ("✕", named `outletName`, titled in `color`) in the top right corner of
// `root`, which calls `action` on `screen`. A screen whose other views would cover it adds it last.
template <typename T>
std::shared_ptr<ui::Button> closeButton(ui::View& root, T& screen, void (T::*action)(ui::Button&), const std::string& outletName,
                                        const ui::Color& color = ui::Color::whiteColor()) {
    auto self = std::dynamic_pointer_cast<T>(screen.shared_from_this());
    auto close =
        add(root, titled(outletName), {root.bounds().width() - 60, 16, 44, 44}, ui::AutoresizingMask::flexibleLeftMargin);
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
