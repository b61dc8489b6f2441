#include "platform/ui/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>
#include <utility>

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
    // A text or a control, with its place in drawing order: of two views neither of which holds
    // the other, the later one lies on top.
    struct Text {
        View* view;
        Rect rect;  // where its characters lie, in the window
        std::size_t order;
    };
    struct Touchable {
        View* view;
        std::size_t order;
    };

    // Where two views meet on the screen: within one scroll view's content wherever they lie in
    // it (a swipe shows both), else only where each shows through the scroll views around it.
    static bool meet(const View& a, Rect ra, const View& b, Rect rb) {
        if (scrollerOf(a) != scrollerOf(b)) {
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

    const DeliberateOverlay* overlayNamed(const View& view) const {
        if (view.outletName().empty()) return nullptr;
        const auto found = std::find_if(overlays_.begin(), overlays_.end(),
                                        [&](const DeliberateOverlay& o) { return view.outletName() == o.outletName; });
        return found == overlays_.end() ? nullptr : &*found;
    }

    // The outermost deliberate overlay `view` belongs to, if any.
    std::pair<const View*, const DeliberateOverlay*> overlayOf(const View& view) const {
        std::pair<const View*, const DeliberateOverlay*> found{nullptr, nullptr};
        for (auto v = view.shared_from_this(); v; v = v->superview()) {
            if (const auto* entry = overlayNamed(*v)) found = {v.get(), entry};
        }
        return found;
    }

    // Whether `top` may lie over `below`: it belongs to an overlay meant to lie over a view that
    // holds `below` (and `below` is not part of that overlay).
    bool mayLieOver(const View& top, const View& below) const {
        const auto [overlay, entry] = overlayOf(top);
        if (!overlay || inside(below, *overlay)) return false;
        if (std::find(entry->liesOver.begin(), entry->liesOver.end(), kEverythingBehind) != entry->liesOver.end()) return true;
        for (auto v = below.shared_from_this(); v; v = v->superview()) {
            if (!v->outletName().empty() &&
                std::find(entry->liesOver.begin(), entry->liesOver.end(), v->outletName()) != entry->liesOver.end()) {
                return true;
            }
        }
        return false;
    }

    void report(const std::string& description) { problems_.push_back({screen_, description}); }

    void visit(const std::shared_ptr<View>& view, const View* skipped, bool inert) {
        if (view.get() == skipped || view->isHidden() || view->alpha() < 0.01) return;
        inert = inert || !view->isUserInteractionEnabled();
        const auto order = order_++;
        std::shared_ptr<Label> text = shownText(*view);
        if (!clippedAway(*view)) {
            if (!inert && takesTouches(*view)) checkControl(*view, order);
            if (text) checkText(*view, *text, order);
        }
        // A button that shows a title speaks for its title label; what else it holds (a label
        // beside its picture, the labels of a row drawn as a button) is read as any other view.
        const View* titleLabel = nullptr;
        if (auto* button = dynamic_cast<Button*>(view.get()); button && text) titleLabel = button->titleLabel().get();
        for (const auto& child : view->subviews()) visit(child, titleLabel, inert);
    }

    // A scroll view is not one: what it holds is, and it may run under the home indicator.
    static bool takesTouches(const View& view) {
        if (dynamic_cast<const ScrollView*>(&view)) return false;
        return dynamic_cast<const Control*>(&view) != nullptr || !view.gestureRecognizers().empty();
    }

    // Hidden by an ancestor that clips to its bounds (a scroll view's hidden part is not: a swipe
    // shows it).
    static bool clippedAway(const View& view) {
        const Rect frame = view.frameInWindow();
        for (auto v = view.superview(); v; v = v->superview()) {
            if (!v->clipsToBounds() || dynamic_cast<const ScrollView*>(v.get())) continue;
            const Rect common = intersection(frame, v->frameInWindow());
            if (common.width() <= kTolerance || common.height() <= kTolerance) return true;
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

    // The part of `scroll` a person sees: its frame within the safe area.
    Rect seenPart(const ScrollView& scroll) const { return intersection(scroll.frameInWindow(), safe_); }

    // Whether some offset `scroll` can take (from its content inset to the end of its content)
    // shows the whole of `inContent` (in its content's coordinates) in the part of it a person sees;
    // `inParts`: a text longer than that part is read as it scrolls by, each part in its turn.
    bool canBringIn(const ScrollView& scroll, const Rect& inContent, bool inParts = false) const {
        const Rect frame = scroll.frameInWindow();
        const Rect seen = seenPart(scroll);
        const EdgeInsets insets = scroll.contentInset();
        const Size size = scroll.bounds().size;
        const auto fits = [&](double origin, double lower, double upper, double seenLower, double seenUpper,
                              double least, double content, double insetAfter, double extent) {
            const double most = std::max(least, content + insetAfter - extent);
            // The offset that puts the rect's start at the start of the seen part, and the one
            // that puts its end at its end.
            const double startInSight = origin + lower - seenLower;
            const double endInSight = origin + upper - seenUpper;
            if (inParts && endInSight > startInSight) return startInSight >= least - kTolerance && endInSight <= most + kTolerance;
            return std::max(endInSight, least) <= std::min(startInSight, most) + kTolerance;
        };
        return seen.width() > 0 && seen.height() > 0 &&
               fits(frame.minX(), inContent.minX(), inContent.maxX(), seen.minX(), seen.maxX(), -insets.left,
                    scroll.contentSize().width, insets.right, size.width) &&
               fits(frame.minY(), inContent.minY(), inContent.maxY(), seen.minY(), seen.maxY(), -insets.top,
                    scroll.contentSize().height, insets.bottom, size.height);
    }

    // The content of `scroll` in its own coordinates, with its insets (at least its own size).
    static Rect contentOf(const ScrollView& scroll) {
        const EdgeInsets insets = scroll.contentInset();
        return {-insets.left, -insets.top,
                std::max(scroll.contentSize().width, scroll.bounds().width()) + insets.left + insets.right,
                std::max(scroll.contentSize().height, scroll.bounds().height()) + insets.top + insets.bottom};
    }

    // The first view around `view` (below the scroll view that moves it, if any) whose bounds do not
    // hold `frame`: a touch there never reaches `view`.
    static std::shared_ptr<View> outsideOf(const View& view, const Rect& frame, bool clippingOnly) {
        for (auto v = view.superview(); v; v = v->superview()) {
            if (auto scroll = std::dynamic_pointer_cast<ScrollView>(v); scroll && scroll->isScrollEnabled()) return nullptr;
            if (clippingOnly && !v->clipsToBounds()) continue;
            if (!contains(v->frameInWindow(), frame)) return v;
        }
        return nullptr;
    }

    void checkControl(View& view, std::size_t order) {
        const Rect frame = view.frameInWindow();
        if (dynamic_cast<Control*>(&view)) controls_.push_back({&view, order});
        bool outsideSafeArea = false;
        if (auto scroll = scrollerOf(view)) {
            if (!canBringIn(*scroll, view.convert(view.bounds(), scroll.get()))) {
                report(nameOf(view) + " " + frameText(frame) + " lies where " + nameOf(*scroll) + " " +
                       frameText(scroll->frameInWindow()) + " cannot scroll it into the safe area " + frameText(safe_));
            }
        } else if (!withinOrAcross(safe_, frame)) {
            report(nameOf(view) + " " + frameText(frame) + " lies outside the safe area " + frameText(safe_));
            const Rect onScreen = intersection(frame, window_.bounds());
            if (onScreen.width() <= kTolerance || onScreen.height() <= kTolerance) return;
            outsideSafeArea = true;
        }
        if (auto around = outsideSafeArea ? nullptr : outsideOf(view, frame, false)) {
            report(nameOf(view) + " " + frameText(frame) + " lies outside " + nameOf(*around) + " " +
                   frameText(around->frameInWindow()) + ", where no touch reaches it");
            return;
        }
        // Out of sight until scrolled: nothing covers it now.
        if (auto scroll = scrollerOf(view); scroll && !contains(seenPart(*scroll), frame)) return;
        const Point middle = frame.center();
        const auto hit = const_cast<Window&>(window_).hitTest(middle);
        if (!hit || (!inside(*hit, view) && inside(view, *hit))) {
            report(nameOf(view) + " " + frameText(frame) + " takes no touch at its middle: " +
                   (hit ? nameOf(*hit) + " " + frameText(hit->frameInWindow()) + " does" : std::string("nothing does")));
        } else if (!inside(*hit, view) && !mayLieOver(*hit, view)) {
            report(nameOf(view) + " " + frameText(frame) + " is covered at its middle by " + nameOf(*hit) + " " +
                   frameText(hit->frameInWindow()));
        }
    }

    void checkText(View& view, Label& label, std::size_t order) {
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
        double x = bounds.minX();
        if (label.textAlignment() == TextAlignment::center) x += (bounds.width() - used.width()) / 2;
        if (label.textAlignment() == TextAlignment::right) x += bounds.width() - used.width();
        const Rect local{x, bounds.minY() + (bounds.height() - used.height()) / 2, used.width(), used.height()};
        const Rect rect = view.convert(local, nullptr);
        texts_.push_back({&view, rect, order});
        checkTextPlace(view, local, rect);
    }

    // A text a person can read lies on the screen, or where a swipe brings it, and no view around
    // it cuts it.
    void checkTextPlace(View& view, const Rect& local, const Rect& rect) {
        if (auto around = outsideOf(view, rect, true)) {
            report(nameOf(view) + " " + frameText(rect) + " is cut by " + nameOf(*around) + " " + frameText(around->frameInWindow()));
        } else if (auto scroll = scrollerOf(view)) {
            const Rect inContent = view.convert(local, scroll.get());
            if (!contains(contentOf(*scroll), inContent)) {
                report(nameOf(view) + " " + frameText(rect) + " lies past the end of " + nameOf(*scroll) + "'s content " +
                       frameText(scroll->convert(contentOf(*scroll), nullptr)));
            } else if (!canBringIn(*scroll, inContent, true)) {
                report(nameOf(view) + " " + frameText(rect) + " lies where " + nameOf(*scroll) + " " +
                       frameText(scroll->frameInWindow()) + " cannot scroll it into the safe area " + frameText(safe_));
            }
        } else if (!contains(safe_, rect)) {
            report(nameOf(view) + " " + frameText(rect) + " lies outside the safe area " + frameText(safe_));
        }
    }

    void compareTexts(const Text& a, const Text& b) {
        if (inside(*a.view, *b.view) || inside(*b.view, *a.view)) return;
        const auto& [top, below] = a.order > b.order ? std::tie(a, b) : std::tie(b, a);
        if (mayLieOver(*top.view, *below.view) || !meet(*a.view, a.rect, *b.view, b.rect)) return;
        report(nameOf(*a.view) + " " + frameText(a.rect) + " and " + nameOf(*b.view) + " " + frameText(b.rect) +
               " are written over each other");
    }

    void compareTextAndControl(const Text& text, const Touchable& control) {
        if (inside(*text.view, *control.view) || inside(*control.view, *text.view)) return;
        const bool textOnTop = text.order > control.order;
        if (textOnTop ? mayLieOver(*text.view, *control.view) : mayLieOver(*control.view, *text.view)) return;
        const Rect frame = control.view->frameInWindow();
        if (!meet(*text.view, text.rect, *control.view, frame)) return;
        report(nameOf(*text.view) + " " + frameText(text.rect) + " is written over " + nameOf(*control.view) + " " +
               frameText(frame));
    }

    const Window& window_;
    const std::vector<DeliberateOverlay>& overlays_;
    std::string screen_;
    Rect safe_;
    std::size_t order_ = 0;
    std::vector<Text> texts_;
    std::vector<Touchable> controls_;
    std::vector<LayoutProblem> problems_;
};

}  // namespace

std::vector<LayoutProblem> layoutProblems(const Window& window, const std::vector<DeliberateOverlay>& overlays) {
    return Checker(window, overlays).run();
}

}  // namespace ui
