#include "platform/ui/TextSnapshot.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

struct Item {
    Rect frame;
    std::string kind;
    const View* view;
    std::string text;
    bool hint;  // the text says what a finger can do, not what the view shows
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
std::string describe(const Item& item) {
    std::string line = "  " + item.kind;
    if (!item.view->outletName().empty()) line += " " + item.view->outletName();
    line += ": ";
    for (char c : item.text) {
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
    const auto shown = view.snapshotText();
    const Rect frame = view.frameInWindow();
    const bool inWindow = intersects(frame, windowBounds) || frame.isEmpty();
    if (shown && shown->text) {
        if (inWindow) items.push_back({frame, shown->kind, &view, *shown->text, false});
        return;
    }
    // Without a line a person could not name what takes their touch (a darkened screen that
    // closes an overlay, a button without a title). A label or a field without text shows nothing
    // to touch.
    if (inWindow && !view.outletName().empty() && (!shown || dynamic_cast<const Control*>(&view))) {
        if (auto hint = touchHint(view)) items.push_back({frame, shown ? shown->kind : "view", &view, *hint, true});
    }
    if (shown) return;
    for (const auto& child : view.subviews()) collect(*child, windowBounds, items);
}

void sortForReading(std::vector<Item>& items) {
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return readsBefore(a.frame, b.frame); });
}

std::string gestureWord(const GestureRecognizer& recognizer) {
    if (const auto* tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer)) {
        const int taps = tap->numberOfTapsRequired();
        return taps == 1 ? "tap" : "tap " + std::to_string(taps) + " times";
    }
    if (dynamic_cast<const LongPressGestureRecognizer*>(&recognizer)) return "hold";
    return "touch";
}

// A label's text broken where the label breaks it (the lines the layout check counts), so that a
// person looking at a cut text sees which words the last line holds.
std::string inItsLines(const Item& item) {
    const auto* label = dynamic_cast<const Label*>(item.view);
    if (!label || item.hint) return item.text;
    const auto lines = label->shownLines();
    if (lines.size() < 2) return item.text;
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace

std::string frameText(const Rect& frame) {
    const auto number = [](double value) {
        std::ostringstream text;
        text << std::round(value * 10) / 10;
        return text.str();
    };
    return "(" + number(frame.minX()) + "," + number(frame.minY()) + " " + number(frame.width()) + "×" +
           number(frame.height()) + ")";
}

bool readsBefore(const Rect& a, const Rect& b) {
    const double ay = std::round(a.minY());
    const double by = std::round(b.minY());
    if (ay != by) return ay < by;
    return a.minX() < b.minX();
}

std::vector<std::string> shownTexts(View& view) {
    std::vector<Item> items;
    const Rect everywhere{-1e9, -1e9, 2e9, 2e9};
    for (const auto& child : view.subviews()) collect(*child, everywhere, items);
    sortForReading(items);
    std::vector<std::string> texts;
    for (const auto& item : items) {
        if (!item.hint) texts.push_back(item.text);
    }
    return texts;
}

std::optional<std::string> touchHint(const View& view) {
    // Nothing a finger can use: a view inside one that takes no touches, a disabled control.
    for (auto v = view.shared_from_this(); v; v = v->superview()) {
        if (!v->isUserInteractionEnabled()) return std::nullopt;
    }
    std::vector<std::string> words;
    if (const auto* control = dynamic_cast<const Control*>(&view)) {
        if (!control->isEnabled()) return std::nullopt;
        words.push_back("tap");
    }
    for (const auto& recognizer : view.gestureRecognizers()) {
        if (!recognizer->isEnabled()) continue;
        auto word = gestureWord(*recognizer);
        if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(std::move(word));
    }
    if (words.empty()) return std::nullopt;
    std::string hint = "(";
    for (std::size_t i = 0; i < words.size(); ++i) hint += (i == 0 ? "" : " or ") + words[i];
    return hint + ")";
}

std::string textSnapshot(const Window& window, bool withFrames) {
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
        sortForReading(items);
        for (auto& item : items) {
            if (withFrames) item.text = inItsLines(item);
            out << describe(item);
            if (withFrames) out << " @ " << frameText(item.frame);
            out << "\n";
        }
    }
    return out.str();
}

}  // namespace ui
