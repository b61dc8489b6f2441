#include "app/TouchConsole.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <ostream>
#include <utility>
#include <vector>

#include "app/MessageText.h"
#include "platform/av/AudioSession.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Control.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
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

struct Matches {
    std::vector<std::shared_ptr<View>> shown;
    std::vector<std::shared_ptr<View>> hidden;
};

// Views the way the text snapshot reads them: a view that describes itself speaks for its
// subviews, so a button's title is the button.
// Whether a view showing `shown` shows `name`: a person reads "OK (disabled)" as the button OK.
bool shows(std::string_view shown, std::string_view name) {
    for (std::string_view state : {" (selected)", " (disabled)"}) {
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

// Why a finger cannot use `view`, if it cannot.
std::optional<std::string> untouchable(View& view, const ui::Window& window) {
    if (auto* control = dynamic_cast<ui::Control*>(&view); control && (!control->isEnabled() || !control->isUserInteractionEnabled())) {
        return "is disabled";
    }
    for (auto v = view.superview(); v; v = v->superview()) {
        if (!v->isUserInteractionEnabled()) return "is disabled (" + nameOf(*v) + " takes no touches)";
    }
    const ui::Rect frame = view.frameInWindow();
    auto hit = const_cast<ui::Window&>(window).hitTest(frame.center());
    if (hit && !hit->isDescendant(view) && !view.isDescendant(*hit)) return "is covered by " + nameOf(*hit);
    return std::nullopt;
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

}  // namespace

TouchConsole::TouchConsole(std::ostream& err, Hooks hooks) : err_(err), hooks_(std::move(hooks)) {}

TouchConsole::~TouchConsole() { stop(); }

void TouchConsole::receive(std::string line) {
    if (stopped_) return;
    lines_.push_back(std::move(line));
    performNext();
}

void TouchConsole::start() {
    started_ = true;
    performNext();
}

void TouchConsole::stop() {
    stopped_ = true;
    busy_ = false;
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
    for (const bool byOutlet : {true, false}) {
        Matches matches;
        search(root, name, byOutlet, window, matches);
        if (matches.shown.size() == 1) return matches.shown.front();
        if (matches.shown.size() > 1) {
            std::string names;
            for (const auto& view : matches.shown) names += (names.empty() ? "" : ", ") + nameOf(*view);
            return quotedForMessage(name) + " is ambiguous" + where + ": " + std::to_string(matches.shown.size()) +
                   " views (" + names + "); name one by its outlet";
        }
        if (!matches.hidden.empty()) return quotedForMessage(name) + " is hidden" + where;
    }
    return "nothing" + where + " is called or shows " + quotedForMessage(name);
}

void TouchConsole::performNext() {
    while (started_ && !stopped_ && !busy_ && !lines_.empty()) {
        const std::string line = std::move(lines_.front());
        lines_.pop_front();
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
        hooks_.show(line);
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
    if (!command.name.empty()) {
        auto resolved = resolve(*window, command.name);
        if (auto* reason = std::get_if<std::string>(&resolved)) return *reason;
        target = std::get<std::shared_ptr<View>>(resolved);
        if (command.kind != Kind::swipe) {
            if (auto reason = untouchable(*target, *window)) return quotedForMessage(command.name) + " " + *reason;
        }
    }

    switch (command.kind) {
    case Kind::tap:
        window->tap(*target);
        break;
    case Kind::hold:
        if (!window->touchDown(centreOf(*target))) return quotedForMessage(command.name) + " takes no touches";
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
                scroll->drag(offset, {-towards.x * kSwipeVelocity, -towards.y * kSwipeVelocity});
                finishCommand(line, true);
                return {};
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
            const ui::Point from = centreOf(*target);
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
        if (!field->type(command.text)) return (field->outletName().empty() ? "the field" : field->outletName()) + " refused the text";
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

void TouchConsole::finishCommand(const std::string& line, bool acted) {
    // One turn of the main run loop first: what the command started on the main queue (a screen
    // appearing, a page settling) is on screen when it is printed and when the next command acts.
    std::weak_ptr<TouchConsole> weak = weak_from_this();
    foundation::RunLoop::main().post([weak, line, acted] {
        auto console = weak.lock();
        if (!console || console->stopped_) return;
        if (acted && console->hooks_.show) console->hooks_.show(line);
        console->busy_ = false;
        console->performNext();
    });
}

}  // namespace app
