#pragma once
// Small pieces the storyboards of the screens share when they build a scene's view tree in code:
// placing a view, a white label, a white-titled button, and a black root view with the close
// button in its top right corner.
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

// A white, left-aligned label; `lines` 0 wraps without limit.
inline std::shared_ptr<ui::Label> text(const ui::Font& font, int lines = 0) {
    auto made = std::make_shared<ui::Label>();
    made->setFont(font);
    made->setTextColor(ui::Color::whiteColor());
    made->setTextAlignment(ui::TextAlignment::left);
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

// A screen's black root view with its close button ("✕", named `outletName`) in the top right
// corner, which calls `action` on `screen`.
template <typename T>
std::shared_ptr<ui::View> screenWithCloseButton(T& screen, void (T::*action)(ui::Button&), const std::string& outletName) {
    const ui::Rect bounds = ui::Screen::main().bounds();
    auto root = std::make_shared<ui::View>(bounds);
    root->setBackgroundColor(ui::Color::blackColor());
    auto self = std::dynamic_pointer_cast<T>(screen.shared_from_this());
    auto close = add(*root, titled(outletName), {bounds.width() - 60, 16, 44, 44}, ui::AutoresizingMask::flexibleLeftMargin);
    close->setTitle("✕", ui::ControlState::normal);
    close->addTarget(self, action, ui::ControlEvents::touchUpInside);
    return root;
}

}  // namespace vantelo::scene
