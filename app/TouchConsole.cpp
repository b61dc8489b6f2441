#include "app/TouchConsole.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <ostream>
#include <utility>
#include <vector>

#include "app/MessageText.h"
#include "platform/av/AudioSession.h"
#include "platform/foundation/Utf8.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/AnimationRecorder.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

namespace app {
namespace {

using ui::View;
using Direction = ConsoleCommand::Direction;

// A swipe is a flick over half the view, let go at this speed.
constexpr double kSwipeVelocity = 0.5;  // points per millisecond
// A drag moves the finger in this many steps, so a control notices it leave or come back.
constexpr int kDragSteps = 4;
// One press of a volume button: the device has sixteen steps from silent to loudest.
constexpr float kVolumeStep = 1.0f / 16;
// A quick finger: taps in a row this far apart count as one gesture (within 0.35 s of each other).
constexpr double kTapInterval = 0.1;  // s
// How long the screen may go on moving after a command before it is printed all the same (an
// animation that never ends, or one after the other).
constexpr double kAnimationPatience = 1.0;  // s
// Where something covers the middle of a view, a finger aims at the first point of this grid over
// it that nothing covers.
constexpr int kAimGrid = 5;

std::shared_ptr<ui::ViewController> topmostScreen(const ui::Window& window) {
    const auto visible = window.visibleControllers();
    return visible.empty() ? nullptr : visible.back();
}

// Shown: neither it nor a view around it is hidden or transparent, and it lies in the window.
bool isShown(const View& view, const ui::Window& window) {
    for (auto v = view.shared_from_this(); v; v = v->superview()) {
        if (v->isHidden() || v->alpha() < 0.01) return false;
    }
    const ui::Rect frame = view.frameInWindow();
    const ui::Rect bounds = window.bounds();
    return frame.minX() < bounds.maxX() && bounds.minX() < frame.maxX() && frame.minY() < bounds.maxY() &&
           bounds.minY() < frame.maxY();
}

// How a message names a view: its outlet, else what it shows.
std::string nameOf(View& view) {
    if (!view.outletName().empty()) return view.outletName();
    if (auto shown = view.snapshotText(); shown && shown->text) return shown->kind + " " + quotedForMessage(*shown->text);
    return "a view without a name";
}

// How a message names what covers `target`: the covering view is often an unnamed part (a blur)
// of a named one (a panel), which a person finds on the screen by that name.
std::string nameOfCover(View& cover, const View& target) {
    for (auto v = cover.shared_from_this(); v && !target.isDescendant(*v); v = v->superview()) {
        if (!v->outletName().empty()) return v->outletName();
        if (v->owningViewController()) break;
    }
    return nameOf(cover);
}

struct Matches {
    std::vector<std::shared_ptr<View>> shown;  // in the order the screen is printed
    std::vector<std::shared_ptr<View>> hidden;
    bool byOutlet = false;
};

// Views the way the text snapshot reads them: a view that describes itself speaks for its
// subviews, so a button's title is the button.
// Whether a view showing `shown` shows `name`: a person reads "OK (disabled)" as the button OK.
bool shows(std::string_view shown, std::string_view name) {
    for (std::string_view state : {" (in the ring)", " (selected)", " (disabled)"}) {
        if (shown == name) return true;
        if (shown.ends_with(state)) shown.remove_suffix(state.size());
    }
    return shown == name;
}

void search(const std::shared_ptr<View>& view, const std::string& name, bool byOutlet, const ui::Window& window,
            Matches& matches) {
    const auto own = view->snapshotText();
    const bool match = byOutlet ? view->outletName() == name : own && own->text && shows(*own->text, name);
    if (match) (isShown(*view, window) ? matches.shown : matches.hidden).push_back(view);
    if (own) return;
    for (const auto& child : view->subviews()) search(child, name, byOutlet, window, matches);
}

// Outlet names first, then texts; what a person sees in the order the screen is printed.
Matches find(const std::shared_ptr<View>& root, const std::string& name, const ui::Window& window) {
    for (const bool byOutlet : {true, false}) {
        Matches matches;
        matches.byOutlet = byOutlet;
        search(root, name, byOutlet, window, matches);
        std::stable_sort(matches.shown.begin(), matches.shown.end(), [](const auto& a, const auto& b) {
            return ui::readsBefore(a->frameInWindow(), b->frameInWindow());
        });
        if (!matches.shown.empty() || !matches.hidden.empty()) return matches;
    }
    return {};
}

// "NAME#K": the K-th view called or showing NAME.
std::optional<std::pair<std::string, std::size_t>> numbered(const std::string& name) {
    const auto hash = name.rfind('#');
    if (hash == std::string::npos || hash == 0 || hash + 1 == name.size() || name.size() - hash > 5) return std::nullopt;
    std::size_t k = 0;
    for (char c : name.substr(hash + 1)) {
        if (c < '0' || c > '9') return std::nullopt;
        k = k * 10 + static_cast<std::size_t>(c - '0');
    }
    if (k == 0) return std::nullopt;
    return std::pair{name.substr(0, hash), k};
}

// "CMH#1 (titleLabel), CMH#2 (titleLabel) or CMH#3 (titleLabel)": how to name each of `matches`.
std::string numberedForms(const std::string& name, const Matches& matches) {
    std::string forms;
    for (std::size_t i = 0; i < matches.shown.size(); ++i) {
        View& view = *matches.shown[i];
        std::string what;
        if (!matches.byOutlet) {
            what = view.outletName();
        } else if (auto shown = view.snapshotText(); shown && shown->text) {
            what = shown->kind + " " + quotedForMessage(*shown->text);
        }
        if (i > 0) forms += i + 1 == matches.shown.size() ? " or " : ", ";
        forms += name + "#" + std::to_string(i + 1) + (what.empty() ? "" : " (" + what + ")");
    }
    return forms;
}

ui::Rect overlap(const ui::Rect& a, const ui::Rect& b) {
    const double x = std::max(a.minX(), b.minX());
    const double y = std::max(a.minY(), b.minY());
    return {x, y, std::max(0.0, std::min(a.maxX(), b.maxX()) - x), std::max(0.0, std::min(a.maxY(), b.maxY()) - y)};
}

// Where `view` lies beyond the visible part of a scroll view around it, which a swipe brings into
// sight: wholly beyond it, or with `partly` any of it. The side, and the swipe.
std::optional<std::pair<const char*, const char*>> beyondScrolling(const View& view, const ui::Window& window, bool partly) {
    const ui::Rect frame = view.frameInWindow();
    for (auto v = view.superview(); v; v = v->superview()) {
        auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(v);
        if (!scroll || !scroll->isScrollEnabled()) continue;
        const ui::Rect visible = overlap(scroll->frameInWindow(), window.bounds());
        if (partly ? frame.maxY() > visible.maxY() : frame.minY() >= visible.maxY()) return std::pair{"below", "up"};
        if (partly ? frame.minY() < visible.minY() : frame.maxY() <= visible.minY()) return std::pair{"above", "down"};
        if (partly ? frame.maxX() > visible.maxX() : frame.minX() >= visible.maxX()) return std::pair{"right of", "left"};
        if (partly ? frame.minX() < visible.minX() : frame.maxX() <= visible.minX()) return std::pair{"left of", "right"};
    }
    return std::nullopt;
}

// Why `view` is not shown, and for one that a scroll view holds outside its visible part, the
// swipe that brings it in.
std::string whyHidden(const View& view, const ui::Window& window) {
    for (auto v = view.shared_from_this(); v; v = v->superview()) {
        if (v->isHidden() || v->alpha() < 0.01) return "";
    }
    const auto beyond = beyondScrolling(view, window, false);
    return beyond ? std::string(", ") + beyond->first + " the visible part: swipe " + beyond->second : "";
}

// The part of `view` a person sees: inside the window and inside every view around it that shows
// only what lies within its bounds (one that clips, and every scroll view, whose visible part is
// its frame). Empty when none of it shows.
ui::Rect visiblePart(const View& view, const ui::Window& window) {
    ui::Rect part = overlap(view.frameInWindow(), window.bounds());
    for (auto v = view.superview(); v; v = v->superview()) {
        if (v->clipsToBounds() || dynamic_cast<const ui::ScrollView*>(v.get())) part = overlap(part, v->frameInWindow());
    }
    return part;
}

// Why a finger cannot reach `view`, which lies partly or wholly outside what is shown: the swipe
// that brings it into sight, where a scroll view around it holds more beyond its visible part.
std::string outOfSight(const View& view, const ui::Window& window) {
    if (const auto beyond = beyondScrolling(view, window, true)) {
        return std::string("lies ") + beyond->first + " the visible part: swipe " + beyond->second + " to bring it into sight";
    }
    return "lies outside the screen, where a finger cannot touch it";
}

// Where a finger touches `view`: the middle of the part a person sees, else, when something covers
// that, the first point of a grid over that part that nothing covers (a full-screen view under a
// panel). A finger there presses the view itself or a view inside it; a view that takes no touches
// of its own (a label) passes them to the view around it. The reason when a finger cannot use it.
std::variant<ui::Point, std::string> aim(View& view, const ui::Window& window) {
    if (auto* control = dynamic_cast<ui::Control*>(&view); control && (!control->isEnabled() || !control->isUserInteractionEnabled())) {
        return std::string("is disabled");
    }
    for (auto v = view.superview(); v; v = v->superview()) {
        if (!v->isUserInteractionEnabled()) return "is disabled (" + nameOf(*v) + " takes no touches)";
    }
    const auto hitAt = [&](ui::Point point) { return const_cast<ui::Window&>(window).hitTest(point); };
    const bool passesTouches = !view.isUserInteractionEnabled();
    const auto ours = [&](const View& hit) { return hit.isDescendant(view) || (passesTouches && view.isDescendant(hit)); };
    const ui::Rect part = visiblePart(view, window);
    if (part.width() <= 0 || part.height() <= 0) return outOfSight(view, window);
    const ui::Point middle = part.center();
    const auto cover = hitAt(middle);
    if (cover && ours(*cover)) return middle;
    for (int row = 0; row < kAimGrid; ++row) {
        for (int column = 0; column < kAimGrid; ++column) {
            const ui::Point point{part.minX() + part.width() * (column + 0.5) / kAimGrid,
                                  part.minY() + part.height() * (row + 0.5) / kAimGrid};
            if (auto hit = hitAt(point); hit && ours(*hit)) return point;
        }
    }
    // What holds it takes the touch: the part shown lies outside the bounds of a view around it.
    if (!cover || view.isDescendant(*cover)) return outOfSight(view, window);
    return "is covered by " + nameOfCover(*cover, view);
}

ui::Point centreOf(const View& view) { return view.frameInWindow().center(); }

ui::Point unit(Direction direction) {
    switch (direction) {
    case Direction::left: return {-1, 0};
    case Direction::right: return {1, 0};
    case Direction::up: return {0, -1};
    case Direction::down: return {0, 1};
    }
    return {};
}

const char* wordFor(Direction direction) {
    switch (direction) {
    case Direction::left: return "left";
    case Direction::right: return "right";
    case Direction::up: return "up";
    case Direction::down: return "down";
    }
    return "";
}

std::shared_ptr<ui::PageViewController> pagerOf(const View& view) {
    return std::dynamic_pointer_cast<ui::PageViewController>(view.owningViewController());
}

// A finger moving by `finger` over a pager: the page turns when it went at least half the way.
void movePager(ui::PageViewController& pager, ui::Point finger, const View& view, bool flick) {
    const bool horizontal = pager.navigationOrientation() == ui::PageViewController::NavigationOrientation::horizontal;
    const double along = horizontal ? finger.x : finger.y;
    const double extent = horizontal ? view.bounds().width() : view.bounds().height();
    if (along == 0) return;
    const auto direction = along < 0 ? ui::PageViewController::NavigationDirection::forward
                                     : ui::PageViewController::NavigationDirection::reverse;
    if (flick) {
        pager.swipe(direction);
    } else if (pager.beginSwipe(direction)) {
        pager.endSwipe(std::fabs(along) >= extent / 2);
    }
}

// Why `field`, holding `before`, refused `text` typed after it, as far as its delegate tells: how
// many characters it takes, when it takes the text's beginning and not the rest. The delegate is
// asked as for the typing of each beginning, and the field set back after each.
std::string whyRefused(ui::TextField& field, const std::optional<std::string>& before, const std::string& text) {
    const auto delegate = field.delegate();
    if (!delegate) return "";
    const std::size_t held = ui::utf16Length(before.value_or(""));
    std::size_t taken = 0;  // UTF-16 units of the longest beginning taken
    for (std::size_t end = 0; end < text.size();) {
        end += std::max<std::size_t>(1, foundation::utf8CharacterLength(text, end));
        const std::string beginning = text.substr(0, end);
        const bool takes = delegate->textFieldShouldChangeCharacters(field, {held, 0}, beginning);
        field.setText(before);
        if (!takes) break;
        taken = ui::utf16Length(beginning);
    }
    if (held + taken == 0) return "";
    return ": it takes at most " + std::to_string(held + taken) + " characters" +
           (held > 0 ? " and holds " + std::to_string(held) + " already" : "");
}

}  // namespace

TouchConsole::TouchConsole(std::ostream& err, Hooks hooks) : err_(err), hooks_(std::move(hooks)) {}

TouchConsole::~TouchConsole() { stop(); }

void TouchConsole::receive(std::string line) {
    if (stopped_) return;
    lines_.push_back(std::move(line));
    performNext();
}

void TouchConsole::setSource(std::function<std::optional<std::string>()> next) { source_ = std::move(next); }

void TouchConsole::start() {
    started_ = true;
    // The first screen as a person first sees it (its presentation over), before the first
    // command acts on it.
    busy_ = true;
    finishCommand({}, true);
}

void TouchConsole::stop() {
    stopped_ = true;
    busy_ = false;
    settling_ = false;
    lines_.clear();
    whenIdle_ = nullptr;
    if (timer_) timer_->invalidate();
    timer_.reset();
    // The system takes the finger away, as when the phone rings: no lift, no tap.
    if (holding_ && holdWindow_) holdWindow_->cancelTouch();
    holding_ = false;
    holdWindow_.reset();
}

std::variant<std::shared_ptr<View>, std::string> TouchConsole::resolve(const ui::Window& window, const std::string& name) {
    const auto screen = topmostScreen(window);
    const auto root = screen ? screen->viewIfLoaded() : nullptr;
    if (!root) return std::string("there is no screen");
    const std::string where = " on " + screen->typeName();
    auto matches = find(root, name, window);
    std::string called = name;
    std::size_t k = 0;
    if (matches.shown.empty() && matches.hidden.empty()) {
        // A text with "#" in it is itself first; otherwise NAME#K counts among NAME's views.
        if (auto parts = numbered(name)) {
            std::tie(called, k) = *parts;
            matches = find(root, called, window);
        }
        if (matches.shown.empty() && matches.hidden.empty()) return "nothing" + where + " is called or shows " + quotedForMessage(name);
    }
    if (matches.shown.empty()) return quotedForMessage(name) + " is hidden" + where + whyHidden(*matches.hidden.front(), window);
    if (k > matches.shown.size()) {
        return quotedForMessage(name) + ": " + std::to_string(matches.shown.size()) + (matches.shown.size() == 1 ? " view" : " views") +
               " called or showing " + quotedForMessage(called) + where + " (" + numberedForms(called, matches) + ")";
    }
    if (k > 0) return matches.shown[k - 1];
    if (matches.shown.size() == 1) return matches.shown.front();
    return quotedForMessage(name) + " is ambiguous" + where + ": " + std::to_string(matches.shown.size()) + " views; name one as " +
           numberedForms(name, matches);
}

void TouchConsole::performNext() {
    while (started_ && !stopped_ && !busy_) {
        std::string line;
        if (!lines_.empty()) {
            line = std::move(lines_.front());
            lines_.pop_front();
        } else if (auto next = source_ ? source_() : std::nullopt) {
            line = std::move(*next);
        } else {
            break;
        }
        auto parsed = ConsoleCommand::parse(line);
        if (std::holds_alternative<std::monostate>(parsed)) continue;
        if (auto* error = std::get_if<std::string>(&parsed)) {
            ++refusals_;
            err_ << "vantelo: " << *error << std::endl;
            continue;
        }
        busy_ = true;
        const auto problem = perform(std::get<ConsoleCommand>(parsed), line);
        if (!problem.empty()) {
            busy_ = false;
            ++refusals_;
            err_ << "vantelo: " << problem << std::endl;
        }
    }
    if (started_ && !stopped_ && !isBusy() && whenIdle_) std::exchange(whenIdle_, nullptr)();
}

void TouchConsole::whenIdle(std::function<void()> then) {
    whenIdle_ = std::move(then);
    performNext();
}

std::string TouchConsole::perform(const ConsoleCommand& command, const std::string& line) {
    using Kind = ConsoleCommand::Kind;
    switch (command.kind) {
    case Kind::quit:
        hooks_.quit();
        stop();
        return {};
    case Kind::wait:
        after(command.seconds, [this, line] { finishCommand(line, false); });
        return {};
    case Kind::show:
        (command.withFrames && hooks_.showFrames ? hooks_.showFrames : hooks_.show)(line);
        finishCommand(line, false);
        return {};
    case Kind::help:
        if (hooks_.help) hooks_.help(ConsoleCommand::summary());
        finishCommand(line, false);
        return {};
    case Kind::volume: {
        // A button of the device, not of a screen: it moves the output volume one of its steps
        // whatever is shown (and, at the end of the scale, changes nothing).
        auto& session = av::AudioSession::sharedInstance();
        const float step = command.direction == Direction::up ? kVolumeStep : -kVolumeStep;
        session.setOutputVolume(session.outputVolume() + step);
        finishCommand(line, true);
        return {};
    }
    default: break;
    }

    const auto window = hooks_.window ? hooks_.window() : nullptr;
    if (!window || !topmostScreen(*window) || !topmostScreen(*window)->viewIfLoaded()) return "there is no screen yet";
    if (command.kind == Kind::message) {
        // The page of the topmost screen's web view, as if its script called the handler.
        std::shared_ptr<web::WebView> page;
        std::function<void(const std::shared_ptr<View>&)> find = [&](const std::shared_ptr<View>& view) {
            if (auto candidate = std::dynamic_pointer_cast<web::WebView>(view); candidate && !page) page = candidate;
            for (const auto& child : view->subviews()) find(child);
        };
        find(topmostScreen(*window)->viewIfLoaded());
        if (!page) return "there is no web view on " + topmostScreen(*window)->typeName();
        if (!page->postScriptMessage(command.name, foundation::PropertyValue(command.text))) {
            return "the page has no message handler " + quotedForMessage(command.name);
        }
        finishCommand(line, true);
        return {};
    }
    std::shared_ptr<View> target;
    ui::Point at;  // where the finger touches the target
    if (!command.name.empty()) {
        window->layoutIfNeeded();
        auto resolved = resolve(*window, command.name);
        if (auto* reason = std::get_if<std::string>(&resolved)) return *reason;
        target = std::get<std::shared_ptr<View>>(resolved);
        if (command.kind != Kind::swipe) {
            auto aimed = aim(*target, *window);
            if (auto* reason = std::get_if<std::string>(&aimed)) return quotedForMessage(command.name) + " " + *reason;
            at = std::get<ui::Point>(aimed);
        }
    }

    switch (command.kind) {
    case Kind::tap:
        window->tap(at);
        if (command.count > 1) {
            tapAgain(window, at, command.count - 1, line);
            return {};
        }
        break;
    case Kind::hold:
        if (!window->touchDown(at)) return quotedForMessage(command.name) + " takes no touches";
        holding_ = true;
        holdWindow_ = window;
        after(command.seconds, [this, line] {
            holding_ = false;
            if (auto held = std::exchange(holdWindow_, nullptr)) held->touchUp();
            finishCommand(line, true);
        });
        return {};
    case Kind::swipe: {
        const ui::Point towards = unit(command.direction);
        std::shared_ptr<View> start = target;
        if (!start) {
            const auto root = topmostScreen(*window)->viewIfLoaded();
            start = root ? window->hitTest(centreOf(*root)) : nullptr;
        }
        const auto screen = topmostScreen(*window);
        for (auto v = start; v; v = v->superview()) {
            if (auto pager = pagerOf(*v)) {
                const bool horizontal = pager->navigationOrientation() == ui::PageViewController::NavigationOrientation::horizontal;
                if ((horizontal ? towards.x : towards.y) == 0) continue;
                movePager(*pager, towards, *v, true);
                finishCommand(line, true);
                return {};
            }
            if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(v); scroll && scroll->isScrollEnabled()) {
                // The finger moves the content the other way: a swipe left shows what lies right.
                const ui::Point offset{-towards.x * v->bounds().width() / 2, -towards.y * v->bounds().height() / 2};
                const ui::Point from = scroll->contentOffset();
                const ui::Point to = scroll->clampedContentOffset({from.x + offset.x, from.y + offset.y});
                // Content that cannot move along the swipe leaves it to what holds it: a page's
                // own scroll view to the pager that turns the pages. A list that bounces and
                // whose rows all fit takes a vertical swipe all the same, and springs back.
                const bool bounces = towards.y != 0 && scroll->alwaysBounceVertical() &&
                                     scroll->clampedContentOffset({from.x, -1e9}).y == scroll->clampedContentOffset({from.x, 1e9}).y;
                if ((towards.x != 0 ? to.x != from.x : to.y != from.y) || bounces) {
                    scroll->drag(offset, {-towards.x * kSwipeVelocity, -towards.y * kSwipeVelocity});
                    finishCommand(line, true);
                    return {};
                }
            }
            if (command.direction == Direction::down && screen && v == screen->viewIfLoaded() &&
                screen != window->presentationChain().front()) {
                screen->dismissInteractively();
                finishCommand(line, true);
                return {};
            }
        }
        return std::string("nothing ") + (command.name.empty() ? "in the middle of the screen" : "at " + quotedForMessage(command.name)) +
               " moves " + wordFor(command.direction);
    }
    case Kind::drag: {
        const ui::Point finger{command.dx, command.dy};
        if (auto pager = pagerOf(*target)) {
            movePager(*pager, finger, *target, false);
        } else if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(target)) {
            // Let go without speed: the content stays where the finger left it.
            scroll->drag({-finger.x, -finger.y}, {0, 0});
        } else {
            const ui::Point from = at;
            if (!window->touchDown(from)) return quotedForMessage(command.name) + " takes no touches";
            for (int step = 1; step <= kDragSteps; ++step) {
                window->moveTouch({from.x + finger.x * step / kDragSteps, from.y + finger.y * step / kDragSteps});
            }
            window->touchUp();
        }
        break;
    }
    case Kind::pick: {
        // A segmented control is a picker whose rows lie side by side.
        if (auto segments = std::dynamic_pointer_cast<ui::SegmentedControl>(target)) {
            const int count = segments->numberOfSegments();
            if (command.row >= count) {
                return quotedForMessage(command.name) + " has " + std::to_string(count) + " segments (0 to " +
                       std::to_string(count - 1) + "), not segment " + std::to_string(command.row);
            }
            segments->selectSegment(command.row);
            break;
        }
        auto picker = std::dynamic_pointer_cast<ui::PickerView>(target);
        if (!picker) return quotedForMessage(command.name) + " is not a picker";
        const int rows = picker->numberOfRows(0);
        if (command.row >= rows) {
            return quotedForMessage(command.name) + " has " + std::to_string(rows) + " rows (0 to " + std::to_string(rows - 1) +
                   "), not row " + std::to_string(command.row);
        }
        picker->pick(command.row);
        break;
    }
    case Kind::type: {
        std::shared_ptr<ui::TextField> field;
        std::function<void(const std::shared_ptr<View>&)> find = [&](const std::shared_ptr<View>& view) {
            if (auto candidate = std::dynamic_pointer_cast<ui::TextField>(view); candidate && candidate->isEditing()) field = candidate;
            for (const auto& child : view->subviews()) find(child);
        };
        if (auto root = topmostScreen(*window)->viewIfLoaded()) find(root);
        if (!field) return "no field is being edited (tap one first)";
        const auto before = field->text();
        if (!field->type(command.text)) {
            // A refused text changes nothing, whatever the field's delegate did while asked.
            const std::string why = whyRefused(*field, before, command.text);
            field->setText(before);
            return (field->outletName().empty() ? "the field" : field->outletName()) + " refused " + quotedForMessage(command.text) + why;
        }
        break;
    }
    default: break;
    }
    finishCommand(line, true);
    return {};
}

void TouchConsole::after(double seconds, std::function<void()> then) {
    std::weak_ptr<TouchConsole> weak = weak_from_this();
    timer_ = foundation::Timer::scheduledTimer(seconds, false, [weak, then = std::move(then)](foundation::Timer&) {
        auto console = weak.lock();
        if (!console || console->stopped_) return;
        console->timer_.reset();
        then();
    });
}

void TouchConsole::tapAgain(const std::shared_ptr<ui::Window>& window, ui::Point finger, int taps, const std::string& line) {
    after(kTapInterval, [this, weak = std::weak_ptr<ui::Window>(window), finger, taps, line] {
        auto shown = weak.lock();
        if (shown) shown->tap(finger);
        if (shown && taps > 1) {
            tapAgain(shown, finger, taps - 1, line);
        } else {
            finishCommand(line, true);
        }
    });
}

void TouchConsole::finishCommand(const std::string& line, bool acted) {
    settling_ = acted;
    const auto& loop = foundation::RunLoop::main();
    settle(line, acted, loop.now() + foundation::secondsToNanoseconds(kAnimationPatience));
}

void TouchConsole::settle(const std::string& line, bool acted, foundation::Nanoseconds patience) {
    // One turn of the main run loop first: what the command started on the main queue (a screen
    // appearing, a page settling) is on screen when it is printed and when the next command acts.
    std::weak_ptr<TouchConsole> weak = weak_from_this();
    foundation::RunLoop::main().post([weak, line, acted, patience] {
        auto console = weak.lock();
        if (!console || console->stopped_) return;
        // A screen printed while it still moves shows what is about to go (a button fading out)
        // and not what is coming (a tooltip growing), so the person would act on the wrong one.
        const auto now = foundation::RunLoop::main().now();
        const auto still = std::min(ui::AnimationRecorder::shared().runningUntil(), patience);
        if (acted && still > now) {
            console->after(foundation::nanosecondsToSeconds(still - now),
                           [console = console.get(), line, patience] { console->settle(line, true, patience); });
            return;
        }
        console->settling_ = false;
        if (acted && line.empty()) {
            if (console->hooks_.firstScreen) console->hooks_.firstScreen();
        } else if (acted && console->hooks_.show) {
            console->hooks_.show(line);
        }
        console->busy_ = false;
        console->performNext();
    });
}

}  // namespace app
