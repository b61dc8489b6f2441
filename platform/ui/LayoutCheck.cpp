#include "platform/ui/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

// Frames are placed in whole and half points; closer than this is touching, not overlapping.
constexpr double kTolerance = 0.5;  // points

Rect intersection(const Rect& a, const Rect& b) {
    const double x = std::max(a.minX(), b.minX());
    const double y = std::max(a.minY(), b.minY());
    return {x, y, std::max(0.0, std::min(a.maxX(), b.maxX()) - x), std::max(0.0, std::min(a.maxY(), b.maxY()) - y)};
}

bool overlaps(const Rect& a, const Rect& b) {
    const Rect common = intersection(a, b);
    return common.width() > kTolerance && common.height() > kTolerance;
}

// Inside `safe` on each axis, or across the whole of it on that axis (a backdrop that takes a tap
// anywhere on the screen).
bool withinOrAcross(const Rect& safe, const Rect& frame) {
    const bool horizontally = (frame.minX() >= safe.minX() - kTolerance && frame.maxX() <= safe.maxX() + kTolerance) ||
                              (frame.minX() <= safe.minX() && frame.maxX() >= safe.maxX());
    const bool vertically = (frame.minY() >= safe.minY() - kTolerance && frame.maxY() <= safe.maxY() + kTolerance) ||
                            (frame.minY() <= safe.minY() && frame.maxY() >= safe.maxY());
    return horizontally && vertically;
}

bool contains(const Rect& outer, const Rect& inner) {
    return inner.minX() >= outer.minX() - kTolerance && inner.minY() >= outer.minY() - kTolerance &&
           inner.maxX() <= outer.maxX() + kTolerance && inner.maxY() <= outer.maxY() + kTolerance;
}

std::string number(double value) {
    std::ostringstream text;
    text << std::round(value * 10) / 10;
    return text.str();
}

std::string nameOf(View& view) {
    if (!view.outletName().empty()) return view.outletName();
    if (auto shown = view.snapshotText(); shown && shown->text) return shown->kind + " \"" + *shown->text + "\"";
    return "a view without a name";
}

bool inside(const View& view, const View& ancestor) { return &view == &ancestor || view.isDescendant(ancestor); }

// The text a label or a button shows, as a label sized like the view (a button's title label may
// keep the size the button had when it was made).
std::shared_ptr<Label> shownText(View& view) {
    if (auto* button = dynamic_cast<Button*>(&view)) {
        auto attributed = button->currentAttributedTitle();
        const auto title = button->currentTitle();
        if ((!attributed || attributed->string().empty()) && (!title || title->empty())) return nullptr;
        auto label = std::make_shared<Label>(Rect(Point{0, 0}, view.bounds().size));
        const auto own = button->titleLabel();
        label->setFont(own->font());
        label->setNumberOfLines(own->numberOfLines());
        label->setTextAlignment(TextAlignment::center);
        if (attributed && !attributed->string().empty()) {
            label->setAttributedText(attributed);
        } else {
            label->setText(title);
        }
        return label;
    }
    if (auto* label = dynamic_cast<Label*>(&view)) {
        if (!label->text() || label->text()->empty()) return nullptr;
        return std::static_pointer_cast<Label>(label->shared_from_this());
    }
    return nullptr;
}

class Checker {
public:
    Checker(const Window& window, const std::vector<DeliberateOverlay>& overlays) : window_(window), overlays_(overlays) {}

    std::vector<LayoutProblem> run() {
        const auto visible = window_.visibleControllers();
        if (visible.empty()) return {};
        const auto& top = visible.back();
        screen_ = top->typeName();
        safe_ = window_.bounds().inset(window_.safeAreaInsets());
        visit(top->view(), nullptr, false);
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            for (std::size_t j = i + 1; j < texts_.size(); ++j) compareTexts(texts_[i], texts_[j]);
            for (const auto& control : controls_) compareTextAndControl(texts_[i], control);
        }
        return std::move(problems_);
    }

private:
    struct Text {
        View* view;
        Rect rect;  // where its characters lie, in the window
        const View* overlay;  // the deliberate overlay it belongs to, if any
    };
    struct Touchable {
        View* view;
        const View* overlay;
    };

    // Views of one overlay are checked against each other; an overlay may lie over anything else.
    static bool apart(const View* a, const View* b) { return a != b; }

    // Where two views meet on the screen: within one scroll view's content wherever they lie in
    // it (a swipe shows both), else only where each shows through the scroll views around it.
    bool meet(const View& a, Rect ra, const View& b, Rect rb) const {
        const auto scrollA = scrollerOf(a);
        if (scrollA != scrollerOf(b)) {
            ra = shownPart(a, ra);
            rb = shownPart(b, rb);
        }
        return overlaps(ra, rb);
    }

    static Rect shownPart(const View& view, Rect rect) {
        for (auto v = view.superview(); v; v = v->superview()) {
            if (dynamic_cast<const ScrollView*>(v.get())) rect = intersection(rect, v->frameInWindow());
        }
        return rect;
    }

    bool isOverlay(const View& view) const {
        return std::any_of(overlays_.begin(), overlays_.end(),
                           [&](const DeliberateOverlay& o) { return !view.outletName().empty() && view.outletName() == o.outletName; });
    }

    void report(const std::string& description) { problems_.push_back({screen_, description}); }

    void visit(const std::shared_ptr<View>& view, const View* inOverlay, bool inert) {
        if (view->isHidden() || view->alpha() < 0.01) return;
        if (!inOverlay && isOverlay(*view)) inOverlay = view.get();
        inert = inert || !view->isUserInteractionEnabled();
        if (!clippedAway(*view)) {
            if (!inert && takesTouches(*view)) checkControl(*view, inOverlay);
            if (auto label = shownText(*view)) checkText(*view, *label, inOverlay);
        }
        // A view that shows its own text (a button) speaks for what it holds.
        if (dynamic_cast<Button*>(view.get())) return;
        for (const auto& child : view->subviews()) visit(child, inOverlay, inert);
    }

    // A scroll view is not one: what it holds is, and it may run under the home indicator.
    static bool takesTouches(const View& view) {
        if (dynamic_cast<const ScrollView*>(&view)) return false;
        return dynamic_cast<const Control*>(&view) != nullptr || !view.gestureRecognizers().empty();
    }

    // Hidden by an ancestor that clips to its bounds (a scroll view's hidden part is not: a swipe
    // shows it).
    bool clippedAway(const View& view) const {
        const Rect frame = view.frameInWindow();
        for (auto v = view.superview(); v; v = v->superview()) {
            if (!v->clipsToBounds() || dynamic_cast<const ScrollView*>(v.get())) continue;
            if (intersection(frame, v->frameInWindow()).width() <= kTolerance ||
                intersection(frame, v->frameInWindow()).height() <= kTolerance) {
                return true;
            }
        }
        return false;
    }

    // The scroll view around `view` that can bring it into sight, if any.
    static std::shared_ptr<ScrollView> scrollerOf(const View& view) {
        for (auto v = view.superview(); v; v = v->superview()) {
            if (auto scroll = std::dynamic_pointer_cast<ScrollView>(v); scroll && scroll->isScrollEnabled()) return scroll;
        }
        return nullptr;
    }

    void checkControl(View& view, const View* inOverlay) {
        const Rect frame = view.frameInWindow();
        if (dynamic_cast<Control*>(&view)) controls_.push_back({&view, inOverlay});
        if (auto scroll = scrollerOf(view)) {
            // Reachable when the content holds it and the part of the scroll view a person sees
            // is tall and wide enough to show it.
            const Rect seen = intersection(scroll->frameInWindow(), safe_);
            const Rect inContent = view.convert(view.bounds(), scroll.get());
            const EdgeInsets insets = scroll->contentInset();
            const Rect content{-insets.left, -insets.top, std::max(scroll->contentSize().width, scroll->bounds().width()) +
                                                              insets.left + insets.right,
                               std::max(scroll->contentSize().height, scroll->bounds().height()) + insets.top + insets.bottom};
            if (!contains(content, inContent) || seen.height() + kTolerance < frame.height() ||
                seen.width() + kTolerance < frame.width()) {
                report(nameOf(view) + " " + frameText(frame) + " lies where " + nameOf(*scroll) + " " +
                       frameText(scroll->frameInWindow()) + " cannot scroll it into the safe area " + frameText(safe_));
            }
            if (!contains(seen, frame)) return;  // out of sight until scrolled: nothing to cover it now
        } else if (!withinOrAcross(safe_, frame)) {
            report(nameOf(view) + " " + frameText(frame) + " lies outside the safe area " + frameText(safe_));
            if (intersection(frame, window_.bounds()).width() <= kTolerance) return;
        }
        const Point middle = frame.center();
        const auto hit = const_cast<Window&>(window_).hitTest(middle);
        if (hit && !inside(*hit, view) && !inside(view, *hit) && !apart(inOverlay, overlayOf(*hit))) {
            report(nameOf(view) + " " + frameText(frame) + " is covered at its middle by " + nameOf(*hit) + " " +
                   frameText(hit->frameInWindow()));
        }
    }

    // The outermost deliberate overlay `view` belongs to, if any.
    const View* overlayOf(const View& view) const {
        const View* found = nullptr;
        for (auto v = view.shared_from_this(); v; v = v->superview()) {
            if (isOverlay(*v)) found = v.get();
        }
        return found;
    }

    void checkText(View& view, Label& label, const View* inOverlay) {
        const Rect bounds = view.bounds();
        constexpr double unbounded = 1e9;  // points
        const Rect needed = label.textRect(Rect(bounds.origin, Size{bounds.width(), unbounded}), 0);
        const Rect allowed = label.textRect(Rect(bounds.origin, Size{bounds.width(), unbounded}), label.numberOfLines());
        const Rect frame = view.frameInWindow();
        if (needed.height() > bounds.height() + kTolerance || needed.height() > allowed.height() + kTolerance) {
            const double lineHeight = label.font().lineHeight();
            report(nameOf(view) + " " + frameText(frame) + " needs " + number(std::ceil(needed.height() / lineHeight - 0.01)) +
                   " lines of " + number(bounds.width()) + " points but holds " +
                   number(std::floor(std::min(bounds.height(), allowed.height()) / lineHeight + 0.01)));
        }
        // Where the characters lie: the text's size, aligned in the frame and centred vertically.
        const Rect used = label.textRect(bounds, label.numberOfLines());
        double x = frame.minX();
        if (label.textAlignment() == TextAlignment::center) x += (frame.width() - used.width()) / 2;
        if (label.textAlignment() == TextAlignment::right) x += frame.width() - used.width();
        const double y = frame.minY() + (frame.height() - used.height()) / 2;
        texts_.push_back({&view, Rect{x, y, used.width(), used.height()}, inOverlay});
    }

    void compareTexts(const Text& a, const Text& b) {
        if (apart(a.overlay, b.overlay) || inside(*a.view, *b.view) || inside(*b.view, *a.view)) return;
        if (!meet(*a.view, a.rect, *b.view, b.rect)) return;
        report(nameOf(*a.view) + " " + frameText(a.rect) + " and " + nameOf(*b.view) + " " + frameText(b.rect) +
               " are written over each other");
    }

    void compareTextAndControl(const Text& text, const Touchable& control) {
        if (apart(text.overlay, control.overlay) || inside(*text.view, *control.view) || inside(*control.view, *text.view)) return;
        const Rect frame = control.view->frameInWindow();
        if (!meet(*text.view, text.rect, *control.view, frame)) return;
        report(nameOf(*text.view) + " " + frameText(text.rect) + " is written over " + nameOf(*control.view) + " " +
               frameText(frame));
    }

    const Window& window_;
    const std::vector<DeliberateOverlay>& overlays_;
    std::string screen_;
    Rect safe_;
    std::vector<Text> texts_;
    std::vector<Touchable> controls_;
    std::vector<LayoutProblem> problems_;
};

}  // namespace

std::vector<LayoutProblem> layoutProblems(const Window& window, const std::vector<DeliberateOverlay>& overlays) {
    return Checker(window, overlays).run();
}

}  // namespace ui
