#include "platform/ui/TextSnapshot.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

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

// A text of several lines keeps its further lines indented below its own, so that a reader (or
// the touch console's user) never takes one of them for another view.
std::string describe(const std::string& kind, const View& view, const std::string& text) {
    std::string line = "  " + kind;
    if (!view.outletName().empty()) line += " " + view.outletName();
    line += ": ";
    for (char c : text) {
        line += c;
        if (c == '\n') line += "    ";
    }
    return line;
}

bool intersects(const Rect& a, const Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

void collect(View& view, const Rect& windowBounds, std::vector<Item>& items) {
    if (view.isHidden() || view.alpha() < 0.01) return;
    if (auto shown = view.snapshotText()) {
        const Rect frame = view.frameInWindow();
        if (shown->text && (intersects(frame, windowBounds) || frame.isEmpty())) {
            items.push_back({frame, describe(shown->kind, view, *shown->text)});
        }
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
