#include "platform/ui/TextSnapshot.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

struct Item {
    Rect frame;
    std::string line;
};

const char* styleName(ModalPresentationStyle style) {
    switch (style) {
    case ModalPresentationStyle::automatic:
    case ModalPresentationStyle::pageSheet: return "sheet";
    case ModalPresentationStyle::formSheet: return "form sheet";
    case ModalPresentationStyle::fullScreen: return "full screen";
    case ModalPresentationStyle::currentContext: return "current context";
    case ModalPresentationStyle::overFullScreen: return "over full screen";
    case ModalPresentationStyle::overCurrentContext: return "over current context";
    case ModalPresentationStyle::popover: return "popover";
    }
    return "";
}

std::string describe(const char* kind, const View& view, const std::string& text) {
    std::string line = std::string("  ") + kind;
    if (!view.outletName().empty()) line += " " + view.outletName();
    return line + ": " + text;
}

bool intersects(const Rect& a, const Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

void collect(const View& view, const Rect& windowBounds, std::vector<Item>& items) {
    if (view.isHidden() || view.alpha() < 0.01) return;
    const Rect frame = view.frameInWindow();
    auto add = [&](const std::string& line) {
        if (intersects(frame, windowBounds) || frame.isEmpty()) items.push_back({frame, line});
    };
    if (auto* label = dynamic_cast<const Label*>(&view)) {
        const auto text = label->text();
        if (text && !text->empty()) add(describe("label", view, *text));
        return;
    }
    if (auto* button = dynamic_cast<const Button*>(&view)) {
        std::string text = button->displayedTitle();
        if (text.empty() && button->currentImage()) {
            // A picture says what it shows by its resource name, where it has one.
            const std::string name = button->currentImage()->name();
            text = name.empty() ? "(image)" : "(image " + name + ")";
        }
        if (text.empty()) return;
        if (!button->isEnabled()) text += " (disabled)";
        if (button->isSelected()) text += " (selected)";
        add(describe("button", view, text));
        return;
    }
    if (auto* field = dynamic_cast<const TextField*>(&view)) {
        const auto text = field->text();
        add(describe("field", view,
                     text && !text->empty() ? *text : "(" + field->placeholder().value_or("") + ")"));
        return;
    }
    if (auto* toggle = dynamic_cast<const Switch*>(&view)) {
        add(describe("switch", view, toggle->isOn() ? "on" : "off"));
        return;
    }
    if (auto* segments = dynamic_cast<const SegmentedControl*>(&view)) {
        std::string text;
        for (int i = 0; i < segments->numberOfSegments(); ++i) {
            if (i > 0) text += " | ";
            const std::string title = segments->titleForSegment(i).value_or("");
            text += i == segments->selectedSegmentIndex() ? "[" + title + "]" : title;
        }
        add(describe("segments", view, text));
        return;
    }
    if (auto* pages = dynamic_cast<const PageControl*>(&view)) {
        add(describe("page", view,
                     std::to_string(pages->currentPage() + 1) + " of " + std::to_string(pages->numberOfPages())));
        return;
    }
    for (const auto& child : view.subviews()) collect(*child, windowBounds, items);
}

}  // namespace

std::string textSnapshot(const Window& window) {
    std::ostringstream out;
    const auto chain = window.presentationChain();
    for (const auto& controller : window.visibleControllers()) {
        out << "[" << controller->typeName();
        if (controller != chain.front()) out << ", " << styleName(controller->effectivePresentationStyle());
        out << "]\n";
        auto view = controller->viewIfLoaded();
        if (!view) continue;
        std::vector<Item> items;
        collect(*view, window.bounds(), items);
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            const double ay = std::round(a.frame.minY());
            const double by = std::round(b.frame.minY());
            if (ay != by) return ay < by;
            return a.frame.minX() < b.frame.minX();
        });
        for (const auto& item : items) out << item.line << "\n";
    }
    return out.str();
}

}  // namespace ui
