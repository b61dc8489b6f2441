#include "platform/ui/LayoutCheck.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>
#include <typeinfo>
#include <utility>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/TypeName.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

// Frames are placed in whole and half points; closer than this is touching, not overlapping.
constexpr double kTolerance = 0.5;  // points
// The least touch area a finger hits reliably.
constexpr double kLeastTouch = 44;  // points
// How far an overlay that explains a view may lie from it.
constexpr double kBeside = 8;  // points
// At most this many places along one axis of one scroll view.
constexpr std::size_t kMostPlaces = 200;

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

std::string className(const View& view) { return shortTypeName(typeid(view)); }

// Whose view it is: the controller whose view holds it, or the nearest named view around it.
std::string ownerOf(const View& view) {
    for (auto v = view.shared_from_this(); v; v = v->superview()) {
        if (v.get() != &view && !v->outletName().empty()) return v->outletName();
        if (auto controller = v->owningViewController()) return controller->typeName();
    }
    return "no screen";
}

std::string nameOf(View& view) {
    if (!view.outletName().empty()) return view.outletName();
    std::string name = className(view);
    if (auto shown = view.snapshotText(); shown && shown->text) name += " \"" + *shown->text + "\"";
    return name + " in " + ownerOf(view);
}

std::string linesText(double count) { return number(count) + (count == 1 ? " line" : " lines"); }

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

// The colour a text is drawn in, and the view whose background lies behind it.
std::vector<Color> textColours(View& view, const Label& shown) {
    std::vector<Color> colours;
    Color base = shown.textColor();
    if (auto* button = dynamic_cast<Button*>(&view)) {
        if (auto colour = button->titleColor(button->state())) base = *colour;
    }
    if (auto attributed = shown.attributedText(); attributed && !attributed->string().empty()) {
        for (const auto& run : attributed->runs()) {
            const bool blank = std::all_of(run.text.begin(), run.text.end(), [](char c) { return c == ' ' || c == '\n'; });
            if (!blank) colours.push_back(run.attributes.foregroundColor.value_or(base));
        }
    } else {
        colours.push_back(base);
    }
    return colours;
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
        checkExplainingOverlays(*top->view());
        checkAtEveryPlace();
        return std::move(problems_);
    }

private:
    // A text, a control or a view that shows something, with its place in drawing order: of two
    // views neither of which holds the other, the later one lies on top.
    struct Text {
        View* view;
        Rect local;  // where its characters lie, in its own coordinates
        std::size_t order;
        Rect rect() const { return view->convert(local, nullptr); }
    };
    struct Touchable {
        View* view;
        std::size_t order;
        bool isControl;
        bool hitTested;  // false where a fault already named makes its middle moot
    };
    struct Shown {
        View* view;
        std::size_t order;
    };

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

    // Of two views drawn over each other, whether the one on top may lie there.
    bool mayMeet(const View& a, std::size_t orderA, const View& b, std::size_t orderB) const {
        return orderA > orderB ? mayLieOver(a, b) : mayLieOver(b, a);
    }

    void report(const std::string& description) { problems_.push_back({screen_, description}); }

    void visit(const std::shared_ptr<View>& view, const View* skipped, bool inert) {
        if (view.get() == skipped || view->isHidden() || view->alpha() < 0.01) return;
        inert = inert || !view->isUserInteractionEnabled();
        const auto order = order_++;
        if (auto colour = view->backgroundColor(); colour && colour->cgColor().light().alpha > 0.01) {
            backgrounds_.push_back({view.get(), order});
        }
        if (const auto* entry = overlayNamed(*view);
            entry && std::find(entry->liesOver.begin(), entry->liesOver.end(), kEverythingBehind) != entry->liesOver.end()) {
            darkeners_.push_back({view.get(), order});
        }
        std::shared_ptr<Label> text = shownText(*view);
        if (!clippedAway(*view)) {
            if (!inert && takesTouches(*view)) checkControl(*view, order);
            if (text) checkText(*view, *text, order);
            if (showsSomething(*view)) shown_.push_back({view.get(), order});
            if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view); scroll && scroll->isScrollEnabled()) {
                scrolls_.push_back(scroll.get());
            }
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

    // A picture, a page indicator or a spinner: something a person looks at that is no text. A
    // control's own picture is the control.
    static bool showsSomething(const View& view) {
        for (auto v = view.superview(); v; v = v->superview()) {
            if (dynamic_cast<const Control*>(v.get())) return false;
        }
        if (auto* image = dynamic_cast<const ImageView*>(&view)) return image->image() != nullptr;
        if (auto* pages = dynamic_cast<const PageControl*>(&view)) return pages->numberOfPages() > 0;
        if (auto* spinner = dynamic_cast<const ActivityIndicatorView*>(&view)) return spinner->isAnimating();
        return false;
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

    // Where a finger reaches `view`: its frame grown by its touch outsets, within the views around
    // it up to the scroll view that moves it (which brings it in), or the screen.
    Rect touchArea(const View& view) const {
        const EdgeInsets out = view.touchOutsets();
        const Rect bounds = view.bounds().inset({-out.top, -out.left, -out.bottom, -out.right});
        Rect area = view.convert(bounds, nullptr);
        for (auto v = view.superview(); v; v = v->superview()) {
            if (auto scroll = std::dynamic_pointer_cast<ScrollView>(v); scroll && scroll->isScrollEnabled()) return area;
            area = intersection(area, v->frameInWindow());
        }
        return intersection(area, window_.bounds());
    }

    void checkControl(View& view, std::size_t order) {
        const Rect frame = view.frameInWindow();
        controls_.push_back({&view, order, dynamic_cast<Control*>(&view) != nullptr, false});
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
        const Rect area = touchArea(view);
        if (area.width() < kLeastTouch - kTolerance || area.height() < kLeastTouch - kTolerance) {
            report(nameOf(view) + " " + frameText(frame) + " takes touches on " + number(area.width()) + "×" +
                   number(area.height()) + " points, less than a finger's " + number(kLeastTouch) + "×" + number(kLeastTouch));
        }
        controls_.back().hitTested = true;
    }

    // Whose middle lies under something else, where the scroll views stand now.
    std::optional<std::string> coverOf(View& view) const {
        const Rect frame = view.frameInWindow();
        const auto hit = const_cast<Window&>(window_).hitTest(frame.center());
        if (!hit || (!inside(*hit, view) && inside(view, *hit))) {
            return nameOf(view) + " " + frameText(frame) + " takes no touch at its middle: " +
                   (hit ? nameOf(*hit) + " " + frameText(hit->frameInWindow()) + " does" : std::string("nothing does"));
        }
        if (!inside(*hit, view) && !mayLieOver(*hit, view)) {
            return nameOf(view) + " " + frameText(frame) + " is covered at its middle by " + nameOf(*hit) + " " +
                   frameText(hit->frameInWindow());
        }
        return std::nullopt;
    }

    void checkText(View& view, Label& label, std::size_t order) {
        const Rect bounds = view.bounds();
        constexpr double unbounded = 1e9;  // points
        const Rect needed = label.textRect(Rect(bounds.origin, Size{bounds.width(), unbounded}), 0);
        const Rect allowed = label.textRect(Rect(bounds.origin, Size{bounds.width(), unbounded}), label.numberOfLines());
        const Rect frame = view.frameInWindow();
        if (needed.height() > bounds.height() + kTolerance || needed.height() > allowed.height() + kTolerance) {
            const double lineHeight = label.font().lineHeight();
            report(nameOf(view) + " " + frameText(frame) + " needs " + linesText(std::ceil(needed.height() / lineHeight - 0.01)) +
                   " of " + number(bounds.width()) + " points but holds " +
                   number(std::floor(std::min(bounds.height(), allowed.height()) / lineHeight + 0.01)));
        }
        // Where the characters lie: the text's size, aligned in the frame and centred vertically.
        const Rect used = label.textRect(bounds, label.numberOfLines());
        double x = bounds.minX();
        if (label.textAlignment() == TextAlignment::center) x += (bounds.width() - used.width()) / 2;
        if (label.textAlignment() == TextAlignment::right) x += bounds.width() - used.width();
        const Rect local{x, bounds.minY() + (bounds.height() - used.height()) / 2, used.width(), used.height()};
        const Rect rect = view.convert(local, nullptr);
        texts_.push_back({&view, local, order});
        checkTextPlace(view, local, rect);
        checkTextColour(view, label, rect, order);
    }

    // A text shows: its colour is not clear, nor the colour of the background it is drawn on (its
    // own, or the last drawn before it that holds it: its superview's or a sibling's behind it; a
    // background further out may lie under a drawing of its own, and one that lets what lies
    // behind show through is not judged).
    void checkTextColour(View& view, const Label& label, const Rect& rect, std::size_t order) {
        std::optional<Rgba> background;
        std::string backgroundName;
        const auto parent = view.superview();
        for (auto it = backgrounds_.rbegin(); it != backgrounds_.rend(); ++it) {
            if (it->order > order || !contains(it->view->frameInWindow(), rect)) continue;
            const auto holder = it->view->superview();
            if (it->view != &view && it->view != parent.get() && (!holder || holder != parent)) continue;
            const Rgba resolved = it->view->backgroundColor()->cgColor().light();
            if (resolved.alpha > 0.99) {
                background = resolved;
                backgroundName = it->view == &view ? "its own background" : "the background of " + nameOf(*it->view);
            }
            break;
        }
        for (const auto& colour : textColours(view, label)) {
            const Rgba text = colour.cgColor().light();
            const auto near = [](double a, double b) { return std::abs(a - b) < 0.02; };
            if (text.alpha < 0.01) {
                report(nameOf(view) + " " + frameText(rect) + " is written in a clear colour");
                return;
            }
            if (background && text.alpha > 0.99 && near(text.red, background->red) && near(text.green, background->green) &&
                near(text.blue, background->blue)) {
                report(nameOf(view) + " " + frameText(rect) + " is written in the colour of " + backgroundName);
                return;
            }
        }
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

    // An overlay that explains a view lies beside it and points at it.
    void checkExplainingOverlays(View& root) {
        for (const auto& entry : overlays_) {
            if (entry.explains.empty()) continue;
            auto overlay = shownNamed(root, entry.outletName);
            if (!overlay) continue;
            const Rect frame = overlay->frameInWindow();
            auto explained = shownNamed(root, entry.explains);
            if (!explained) {
                report(entry.outletName + " " + frameText(frame) + " explains " + entry.explains + ", which is not shown");
                continue;
            }
            const Rect target = explained->frameInWindow();
            const double apartX = std::max({0.0, target.minX() - frame.maxX(), frame.minX() - target.maxX()});
            const double apartY = std::max({0.0, target.minY() - frame.maxY(), frame.minY() - target.maxY()});
            if (apartX > kBeside || apartY > kBeside) {
                report(entry.outletName + " " + frameText(frame) + " explains " + entry.explains + " " + frameText(target) +
                       " but lies " + number(std::max(apartX, apartY)) + " points away from it");
            }
            const auto tip = entry.arrowTip ? entry.arrowTip(*overlay) : std::nullopt;
            if (!tip) continue;
            const Point at = overlay->convert(*tip, nullptr);
            const Rect near = target.inset({-kBeside, -kBeside, -kBeside, -kBeside});
            if (!near.contains(at)) {
                report(entry.outletName + " " + frameText(frame) + " points at (" + number(at.x) + "," + number(at.y) +
                       "), not at " + entry.explains + " " + frameText(target));
            }
        }
    }

    static std::shared_ptr<View> shownNamed(View& root, const std::string& name) {
        if (root.isHidden() || root.alpha() < 0.01) return nullptr;
        if (root.outletName() == name) return root.shared_from_this();
        for (const auto& child : root.subviews()) {
            if (auto found = shownNamed(*child, name)) return found;
        }
        return nullptr;
    }

    // What depends on where the scroll views stand, judged at each place a person can bring each
    // of them to, one at a time, the others where they are: a view, or two views, is at fault when
    // no place shows it clear. Each place re-reads only what the moved scroll view holds; a pair is
    // read again only where one of the two moves and the other does not move with it.
    void checkAtEveryPlace() {
        prepareEntries();
        judgeHere(nullptr);
        const std::vector<Entry> still = entries_;
        for (auto* scroll : scrolls_) {
            const Rect original = scroll->bounds();
            const auto places = placesOf(*scroll);
            if (places.empty()) continue;
            for (auto& entry : entries_) entry.moves = std::find(entry.around.begin(), entry.around.end(), scroll) != entry.around.end();
            for (const Point offset : places) {
                if (offset == original.origin) continue;
                // The bounds, not the offset: a delegate hears only what a person does.
                scroll->setBounds(Rect(offset, original.size));
                for (auto& entry : entries_) {
                    if (entry.moves) place(entry);
                }
                judgeHere(scroll);
            }
            scroll->setBounds(original);
            entries_ = still;
        }
        for (const auto& [index, fault] : faults_) {
            if (!verdicts_[index].clear) report(fault);
        }
        for (const auto& key : controlOrder_) {
            const auto& verdict = controlVerdicts_.at(key);
            if (verdict.seen && !verdict.clear) report(verdict.fault);
        }
    }

    // The offsets a person can scroll `scroll` to: its ends, and the ones that bring each control,
    // text and picture in it to the start or the end of the part seen.
    std::vector<Point> placesOf(ScrollView& scroll) const {
        const Rect frame = scroll.frameInWindow();
        const Rect seen = seenPart(scroll);
        const EdgeInsets insets = scroll.contentInset();
        const Point now = scroll.bounds().origin;
        std::vector<Point> places;
        if (seen.width() <= 0 || seen.height() <= 0) return places;
        const auto along = [&](bool vertical) {
            const double least = vertical ? -insets.top : -insets.left;
            const double most = std::max(least, vertical ? scroll.contentSize().height + insets.bottom - scroll.bounds().height()
                                                         : scroll.contentSize().width + insets.right - scroll.bounds().width());
            if (most - least <= kTolerance) return;
            std::vector<double> offsets{least, most};
            const double seenStart = vertical ? seen.minY() - frame.minY() : seen.minX() - frame.minX();
            const double seenEnd = vertical ? seen.maxY() - frame.minY() : seen.maxX() - frame.minX();
            for (const auto& entry : entries_) {
                if (entry.scroller != &scroll) continue;
                const Rect inContent = entry.view->convert(entry.local, &scroll);
                const double start = vertical ? inContent.minY() : inContent.minX();
                const double end = vertical ? inContent.maxY() : inContent.maxX();
                offsets.push_back(std::clamp(start - seenStart, least, most));
                offsets.push_back(std::clamp(end - seenEnd, least, most));
            }
            std::sort(offsets.begin(), offsets.end());
            offsets.erase(std::unique(offsets.begin(), offsets.end(), [](double a, double b) { return std::abs(a - b) < kTolerance; }),
                          offsets.end());
            if (offsets.size() > kMostPlaces) offsets.resize(kMostPlaces);
            for (const double offset : offsets) places.push_back(vertical ? Point{now.x, offset} : Point{offset, now.y});
        };
        along(true);
        along(false);
        return places;
    }

    // A text, control or picture as the sweep reads it: what does not depend on where the scroll
    // views stand is read once, the rest again at each place that moves it.
    struct Entry {
        enum class Kind { text, control, shown };
        Kind kind;
        View* view;
        std::size_t order;
        Rect local;                                // where it draws, in its own coordinates
        const ScrollView* scroller;                // the innermost scroll view that moves it
        std::vector<const ScrollView*> around;     // the scroll views that move it
        std::vector<const ScrollView*> clipping;   // every scroll view around it
        bool isControl = false;
        bool hitTested = false;
        bool moves = true;
        Rect rect{};   // where it draws, in the window
        Rect frame{};  // its frame in the window
        Rect seen{};   // the part of `rect` the scroll views around it show
        bool inSight = false;
    };

    void place(Entry& entry) const {
        entry.frame = entry.view->frameInWindow();
        entry.rect = entry.kind == Entry::Kind::text ? entry.view->convert(entry.local, nullptr)
                     : entry.kind == Entry::Kind::shown ? drawnPart(*entry.view)
                                                        : entry.frame;
        entry.seen = entry.rect;
        for (const auto* scroll : entry.clipping) entry.seen = intersection(entry.seen, scroll->frameInWindow());
        entry.inSight = true;
        for (const auto* scroll : entry.around) {
            const Rect seen = seenPart(*scroll);
            const bool fits = entry.rect.width() <= seen.width() + kTolerance && entry.rect.height() <= seen.height() + kTolerance;
            if (fits ? !contains(seen, entry.rect) : !overlaps(seen, entry.rect)) {
                entry.inSight = false;
                break;
            }
        }
    }

    void prepareEntries() {
        const auto add = [&](Entry::Kind kind, View* view, std::size_t order, const Rect& local, bool isControl, bool hitTested) {
            Entry entry{kind, view, order, local, nullptr, {}, {}, isControl, hitTested};
            for (auto v = view->superview(); v; v = v->superview()) {
                auto* scroll = dynamic_cast<const ScrollView*>(v.get());
                if (!scroll) continue;
                entry.clipping.push_back(scroll);
                if (!scroll->isScrollEnabled()) continue;
                if (!entry.scroller) entry.scroller = scroll;
                entry.around.push_back(scroll);
            }
            place(entry);
            entries_.push_back(std::move(entry));
        };
        for (const auto& text : texts_) add(Entry::Kind::text, text.view, text.order, text.local, false, false);
        for (const auto& control : controls_) {
            add(Entry::Kind::control, control.view, control.order, control.view->bounds(), control.isControl, control.hitTested);
        }
        for (const auto& shown : shown_) add(Entry::Kind::shown, shown.view, shown.order, shown.view->bounds(), false, false);
        verdicts_.assign(entries_.size() * entries_.size(), {});
        exempt_.assign(entries_.size() * entries_.size(), 0);
    }

    // Whether the pair is never judged: one holds the other, or one may lie over the other.
    bool exempt(std::size_t i, std::size_t j) {
        auto& known = exempt_[i * entries_.size() + j];
        if (known == 0) {
            const auto& a = entries_[i];
            const auto& b = entries_[j];
            known = inside(*a.view, *b.view) || inside(*b.view, *a.view) || mayMeet(*a.view, a.order, *b.view, b.order) ? 1 : 2;
        }
        return known == 1;
    }

    // One judgement of a control where the scroll views stand now: `here` whether it is in sight,
    // `fault` what is wrong with it there.
    void judgeControl(const View* view, bool here, const std::optional<std::string>& fault) {
        auto [found, added] = controlVerdicts_.try_emplace(view);
        if (added) controlOrder_.push_back(view);
        if (!here) return;
        auto& verdict = found->second;
        verdict.seen = true;
        if (!fault) {
            verdict.clear = true;
        } else if (verdict.fault.empty()) {
            verdict.fault = *fault;
        }
    }

    // Judges what lies where the scroll views stand now; `moved`: the one scroll view moved from
    // where it stood, so only what it holds is judged again (nothing else moved).
    void judgeHere(const ScrollView* moved) {
        for (const auto& control : entries_) {
            if (control.kind != Entry::Kind::control || !control.hitTested || (moved && !control.moves)) continue;
            judgeControl(control.view, control.inSight, control.inSight ? coverOf(*control.view) : std::nullopt);
        }
        const std::size_t n = entries_.size();
        const auto pair = [&](std::size_t i, std::size_t j, const auto& fault) {
            const auto& a = entries_[i];
            const auto& b = entries_[j];
            const bool apart = a.scroller != b.scroller;
            if (moved && (!apart || (!a.moves && !b.moves))) return;
            const bool here = !apart || (a.inSight && b.inSight);
            if (!here) return;
            auto& verdict = verdicts_[i * n + j];
            const bool met = apart ? overlaps(a.seen, b.seen) : overlaps(a.rect, b.rect);
            if (!met) {
                verdict.clear = true;
                return;
            }
            if (exempt(i, j)) return;
            if (!verdict.faulted) {
                verdict.faulted = true;
                faults_.emplace_back(i * n + j, fault(a, b));
            }
        };
        const auto isText = [&](std::size_t i) { return entries_[i].kind == Entry::Kind::text; };
        for (std::size_t i = 0; i < n && isText(i); ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                const auto& b = entries_[j];
                if (b.kind == Entry::Kind::text) {
                    pair(i, j, [&](const Entry& x, const Entry& y) {
                        return nameOf(*x.view) + " " + frameText(x.rect) + " and " + nameOf(*y.view) + " " + frameText(y.rect) +
                               " are written over each other";
                    });
                } else if (b.kind == Entry::Kind::control && b.isControl) {
                    pair(i, j, [&](const Entry& x, const Entry& y) {
                        return nameOf(*x.view) + " " + frameText(x.rect) + " is written over " + nameOf(*y.view) + " " +
                               frameText(y.rect);
                    });
                }
            }
        }
        // A picture, an indicator or a spinner under or over part of another thing shown; one that
        // lies wholly on the other (a button on a backdrop) is placed there.
        for (std::size_t i = 0; i < n; ++i) {
            if (entries_[i].kind != Entry::Kind::shown) continue;
            for (std::size_t j = 0; j < n; ++j) {
                const auto& s = entries_[i];
                const auto& other = entries_[j];
                if (j == i || other.view == s.view || (other.kind == Entry::Kind::shown && j < i)) continue;
                if (contains(s.rect, other.rect) || contains(other.rect, s.rect)) continue;
                if (!darkeners_.empty() && (darkened(*s.view, s.order) || darkened(*other.view, other.order))) continue;
                pair(i, j, [&](const Entry& x, const Entry& y) {
                    return nameOf(*x.view) + " " + frameText(x.rect) + " and " + nameOf(*y.view) + " " + frameText(y.rect) +
                           " are drawn over each other";
                });
            }
        }
    }

    // Where a view draws: a picture fitted to its frame keeps its proportions, the rest of the
    // frame is empty.
    static Rect drawnPart(const View& view) {
        const Rect frame = view.frameInWindow();
        const auto* picture = dynamic_cast<const ImageView*>(&view);
        if (!picture || !picture->image() || picture->contentMode() != ContentMode::scaleAspectFit) return frame;
        const Size size = picture->image()->size();
        if (size.width <= 0 || size.height <= 0) return frame;
        const double scale = std::min(frame.width() / size.width, frame.height() / size.height);
        const Size drawn{size.width * scale, size.height * scale};
        return {frame.midX() - drawn.width / 2, frame.midY() - drawn.height / 2, drawn.width, drawn.height};
    }

    // Whether a panel that darkens the screen lies over the whole of `view`: it is not read then.
    bool darkened(const View& view, std::size_t order) const {
        return std::any_of(darkeners_.begin(), darkeners_.end(), [&](const Shown& panel) {
            return panel.order > order && !inside(view, *panel.view) && contains(panel.view->frameInWindow(), view.frameInWindow());
        });
    }

    struct Verdict {
        bool seen = false;   // in sight at some place
        bool clear = false;  // clear at some place in sight
        std::string fault;   // what is wrong where it is first seen at fault
    };
    struct PairVerdict {
        bool clear = false;    // in sight and apart at some place
        bool faulted = false;  // met at some place in sight
    };

    const Window& window_;
    const std::vector<DeliberateOverlay>& overlays_;
    std::string screen_;
    Rect safe_;
    std::size_t order_ = 0;
    std::vector<Text> texts_;
    std::vector<Touchable> controls_;
    std::vector<Shown> shown_;
    std::vector<ScrollView*> scrolls_;
    std::vector<Shown> backgrounds_;  // the views with a background colour
    std::vector<Shown> darkeners_;    // the overlays that lie over everything behind them
    std::vector<Entry> entries_;
    std::vector<PairVerdict> verdicts_;                         // by pair of entries
    std::vector<std::uint8_t> exempt_;                          // by pair: 0 unknown, 1 exempt, 2 judged
    std::vector<std::pair<std::size_t, std::string>> faults_;  // by pair, in the order first found
    std::map<const View*, Verdict> controlVerdicts_;
    std::vector<const View*> controlOrder_;
    std::vector<LayoutProblem> problems_;
};

}  // namespace

std::vector<LayoutProblem> layoutProblems(const Window& window, const std::vector<DeliberateOverlay>& overlays) {
    return Checker(window, overlays).run();
}

}  // namespace ui
