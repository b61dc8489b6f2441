#include "tests/app/LayoutExplorer.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <utility>
#include <variant>

#include "app/DeliberateOverlays.h"
#include "app/TouchConsole.h"
#include "platform/device/Display.h"
#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URLSession.h"
#include "platform/foundation/Timer.h"
#include "platform/network/WebSocket.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextSnapshot.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/DeviceCalibrationMapping.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "vantelo/measure/Diffuser.h"
#include "vantelo/services/CalibrationHelper.h"
#include "vantelo/support/SettingsKeys.h"

namespace app::layout {
namespace exploring {

// What time brings on its own (a tooltip after a few seconds, a result after a countdown): the
// longest wait a person gives a screen before doing something else.
const std::string kWait = "wait 10";

// Real seconds the explorer lets a page's transfer take (one that reaches no server fails sooner).
constexpr double kTransferPatience = 20;

// One thing a person does: a command, or two (a field tapped, then typed into). Its identity is
// what it does to which view, by the view's place in the screen's tree of views: a name numbered
// as the K-th of several counts the ones in sight, and names another view once the screen scrolled.
struct Action {
    std::vector<std::string> commands;
    std::string identity;
};

std::shared_ptr<ui::Window> shownWindow() { return ui::Application::shared().keyWindow(); }

bool shownIn(const ui::View& view, const ui::Window& window) {
    if (view.isHidden() || view.alpha() < 0.01) return false;
    const ui::Rect frame = view.frameInWindow();
    const ui::Rect bounds = window.bounds();
    return frame.width() > 0 && frame.height() > 0 && frame.minX() < bounds.maxX() && bounds.minX() < frame.maxX() &&
           frame.minY() < bounds.maxY() && bounds.minY() < frame.maxY();
}

bool isNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A name the console resolves to `view` on `window` (an outlet name, else its text, numbered with
// #K where several views share it), written so the console reads it back whole; none when the
// view has neither.
std::optional<std::string> consoleName(const std::shared_ptr<ui::View>& view, const ui::Window& window) {
    std::vector<std::string> candidates;
    if (!view->outletName().empty()) candidates.push_back(view->outletName());
    if (auto shown = view->snapshotText(); shown && shown->text && !shown->text->empty()) candidates.push_back(*shown->text);
    for (const auto& candidate : candidates) {
        const bool plain = std::all_of(candidate.begin(), candidate.end(), isNameCharacter);
        const auto written = [&](const std::string& name) {
            if (plain && name == candidate) return name;
            std::string quoted = "\"";
            for (char c : name) {
                if (c == '"' || c == '\\') quoted += '\\';
                quoted += c;
            }
            return quoted + "\"";
        };
        auto resolved = TouchConsole::resolve(window, candidate);
        if (auto* found = std::get_if<std::shared_ptr<ui::View>>(&resolved); found && *found == view) return written(candidate);
        const auto* why = std::get_if<std::string>(&resolved);
        if (!why || why->find("ambiguous") == std::string::npos) continue;
        for (int k = 1; k <= 12; ++k) {
            const std::string numbered = candidate + "#" + std::to_string(k);
            auto again = TouchConsole::resolve(window, numbered);
            auto* found = std::get_if<std::shared_ptr<ui::View>>(&again);
            if (!found) break;
            if (*found == view) return written(numbered);
        }
    }
    return std::nullopt;
}

// A name for something shown inside `view` (the view itself first), where a finger starts a swipe.
std::optional<std::string> nameInside(const std::shared_ptr<ui::View>& view, const ui::Window& window, int depth = 0) {
    if (!shownIn(*view, window) || depth > 6) return std::nullopt;
    if (auto name = consoleName(view, window)) return name;
    for (const auto& child : view->subviews()) {
        if (auto name = nameInside(child, window, depth + 1)) return name;
    }
    return std::nullopt;
}

// The pager whose own view `view` is, when it is shown.
std::shared_ptr<ui::PageViewController> pagerShownAs(const std::shared_ptr<ui::View>& view, const ui::Window& window) {
    auto pager = std::dynamic_pointer_cast<ui::PageViewController>(view->owningViewController());
    return pager && pager->viewIfLoaded() == view && shownIn(*view, window) ? pager : nullptr;
}

void collectPagers(const std::shared_ptr<ui::View>& view, const ui::Window& window,
                   std::vector<std::weak_ptr<ui::PageViewController>>& pagers) {
    if (view->isHidden() || view->alpha() < 0.01) return;
    if (auto pager = pagerShownAs(view, window)) pagers.push_back(pager);
    for (const auto& child : view->subviews()) collectPagers(child, window, pagers);
}

// The words of a swipe that turns `pager` forward or back, as a finger moves over the page.
std::string turnCommand(const ui::PageViewController& pager, bool forward) {
    const bool horizontal = pager.navigationOrientation() == ui::PageViewController::NavigationOrientation::horizontal;
    if (horizontal) return forward ? "swipe left" : "swipe right";
    return forward ? "swipe up" : "swipe down";
}

// A value a person would type into `field`.
std::string sensibleInput(const ui::TextField& field) {
    using Type = ui::KeyboardType;
    switch (field.keyboardType()) {
    case Type::numberPad:
    case Type::decimalPad:
    case Type::phonePad:
    case Type::numbersAndPunctuation: return "1000";
    default: return "Vantelo 2";
    }
}

void collectActions(const std::shared_ptr<ui::View>& view, const ui::Window& window, std::vector<Action>& actions,
                    const std::string& place) {
    if (!shownIn(*view, window)) {
        // A hidden view hides what it holds; one off the screen may hold what a swipe brings in.
        if (view->isHidden() || view->alpha() < 0.01) return;
    }
    const bool shown = shownIn(*view, window);
    const auto hint = shown ? ui::touchHint(*view) : std::nullopt;
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(view)) {
        // Typed after what it holds, as a person types into a field that shows a value.
        if (hint) {
            if (auto name = consoleName(view, window)) actions.push_back({{"tap " + *name, "type " + sensibleInput(*field)}, "type " + place});
        }
        return;
    }
    if (auto picker = std::dynamic_pointer_cast<ui::PickerView>(view)) {
        if (hint || (shown && picker->isUserInteractionEnabled())) {
            if (auto name = consoleName(view, window)) {
                const int selected = picker->selectedRow(0);
                for (int row = 0; row < picker->numberOfRows(0); ++row) {
                    if (row != selected) actions.push_back({{"pick " + *name + " " + std::to_string(row)}, "pick " + place + " " + std::to_string(row)});
                }
            }
        }
        return;
    }
    if (auto segments = std::dynamic_pointer_cast<ui::SegmentedControl>(view)) {
        if (hint) {
            if (auto name = consoleName(view, window)) {
                for (int segment = 0; segment < segments->numberOfSegments(); ++segment) {
                    if (segment != segments->selectedSegmentIndex()) {
                        actions.push_back({{"pick " + *name + " " + std::to_string(segment)}, "pick " + place + " " + std::to_string(segment)});
                    }
                }
            }
        }
        return;
    }
    if (hint) {
        if (auto name = consoleName(view, window)) {
            // "(tap)", "(hold)", "(tap or hold)", "(tap 7 times)".
            if (hint->find("tap") != std::string::npos) {
                const auto times = hint->find(" times");
                if (times != std::string::npos) {
                    const auto count = hint->substr(hint->find("tap ") + 4, times - hint->find("tap ") - 4);
                    actions.push_back({{"tap " + *name + " " + count}, "tap " + place + " " + count});
                } else {
                    actions.push_back({{"tap " + *name}, "tap " + place});
                }
            }
            if (hint->find("hold") != std::string::npos) actions.push_back({{"hold " + *name + " 1"}, "hold " + place});
        }
    }
    if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(view); scroll && shown && scroll->isScrollEnabled()) {
        const ui::Point at = scroll->contentOffset();
        const ui::Point start = scroll->clampedContentOffset({-1e9, -1e9});
        const ui::Point end = scroll->clampedContentOffset({1e9, 1e9});
        std::vector<std::string> directions;
        if (at.y < end.y - 1) directions.push_back("up");
        if (at.y > start.y + 1) directions.push_back("down");
        if (at.x < end.x - 1) directions.push_back("left");
        if (at.x > start.x + 1) directions.push_back("right");
        if (!directions.empty()) {
            if (auto name = nameInside(view, window)) {
                // From each offset it reaches: a swipe from the top and one from halfway bring different rows.
                const std::string offset = " at " + std::to_string(std::lround(at.x)) + "," + std::to_string(std::lround(at.y));
                for (const auto& direction : directions) {
                    actions.push_back({{"swipe " + direction + " " + *name}, "swipe " + direction + " " + place + offset});
                }
            }
        }
    }
    if (auto pager = pagerShownAs(view, window)) {
        if (auto name = nameInside(view, window)) {
            for (const bool forward : {true, false}) {
                const std::string swipe = turnCommand(*pager, forward);
                actions.push_back({{swipe + " " + *name}, swipe + " " + place});
            }
        }
    }
    const auto& children = view->subviews();
    for (std::size_t i = 0; i < children.size(); ++i) collectActions(children[i], window, actions, place + "/" + std::to_string(i));
}

// Everything a person can do on the screen in front, each once.
std::vector<Action> actionsOn(const ui::Window& window) {
    std::vector<Action> actions;
    const auto visible = window.visibleControllers();
    if (visible.empty() || !visible.back()->viewIfLoaded()) return actions;
    const auto screen = visible.back();
    collectActions(screen->viewIfLoaded(), window, actions, screen->typeName());
    // A sheet closes with a swipe down.
    if (screen != window.presentationChain().front()) actions.push_back({{"swipe down"}, "swipe down"});
    actions.push_back({{kWait}, kWait});
    std::vector<Action> unique;
    for (auto& action : actions) {
        const bool known = std::any_of(unique.begin(), unique.end(), [&](const Action& a) { return a.commands == action.commands; });
        if (!known) unique.push_back(std::move(action));
    }
    return unique;
}

// The line with its numbers replaced by "#": readings, seconds, dates.
std::string withoutNumbers(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        if (std::isdigit(static_cast<unsigned char>(line[i]))) {
            while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) ||
                                       ((line[i] == '.' || line[i] == ',') && i + 1 < line.size() &&
                                        std::isdigit(static_cast<unsigned char>(line[i + 1]))))) {
                ++i;
            }
            out += '#';
        } else {
            out += line[i++];
        }
    }
    return out;
}

// The screens in front, their headings and the page each pager shows.
std::string screensOf(const std::string& key) {
    std::string screens;
    std::istringstream lines(key);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("[") || line.starts_with("  page ")) screens += line + "\n";
    }
    return screens;
}

// Why the console's refusal of a control the explorer saw is no fault: it is disabled, lies where
// a swipe brings it, or lies under a view meant to lie over it.
bool refusalIsExpected(const std::string& said, const ui::Window& window) {
    if (said.empty()) return true;
    for (const char* fine : {"is disabled", "swipe ", "nothing at", "nothing in the middle", "takes no touches", "no field is being edited",
                             "there is no screen"}) {
        if (said.find(fine) != std::string::npos) return true;
    }
    const auto covered = said.find("is covered by ");
    if (covered != std::string::npos) {
        const std::string cover = said.substr(covered + 14, said.find_first_of(" \n", covered + 14) - covered - 14);
        // A panel that darkens the screen behind it blocks every control there.
        for (const auto& overlay : deliberateOverlays()) {
            if (overlay.outletName == cover) return true;
            const bool blocksAll = std::find(overlay.liesOver.begin(), overlay.liesOver.end(), ui::kEverythingBehind) != overlay.liesOver.end();
            if (blocksAll && namedIn(std::const_pointer_cast<ui::Window>(std::static_pointer_cast<const ui::Window>(window.shared_from_this())),
                                     overlay.outletName)) {
                return true;
            }
        }
    }
    return false;
}

// A connection the explorer's program opens (the remote control's) waits for an answer that never
// comes: a real attempt ends whenever the machine's network answers, and the states after it
// would differ from one run to the next.
class UnansweredWebSocket : public network::WebSocket {
public:
    void setEventHandler(EventHandler handler) override { handler_ = std::move(handler); }
    void connect() override {}
    void disconnect(std::uint16_t) override { finish(network::WebSocketEvent::Kind::cancelled, ""); }
    void write(std::string) override {}
    void writeData(std::string) override {}

private:
    void finish(network::WebSocketEvent::Kind kind, std::string error) {
        if (ended_) return;
        ended_ = true;
        foundation::DispatchQueue::main().async([handler = handler_, kind, error = std::move(error)] {
            network::WebSocketEvent event{};
            event.kind = kind;
            event.error = error;
            if (handler) handler(event);
        });
    }

    EventHandler handler_;
    bool ended_ = false;
};

// The program on one configuration from one start state, started again whenever the explorer
// goes back.
// What each command lets the program run at least: a screen is still within a fifth of a second of
// a tap (its transitions end sooner, and the console says while one runs); a second, as the
// journeys let it run, took three quarters of the explorer's time running the engine.
constexpr double kLeastSettling = 0.2;

class ExplorerRun {
public:
    ExplorerRun(const Configuration& configuration, const StartState& start, Exploration& tally)
        : configuration_(configuration), start_(start), tally_(tally),
          previousSockets_(network::WebSocket::setFactory([](const foundation::URLRequest&) { return std::make_shared<UnansweredWebSocket>(); })) {}
    ~ExplorerRun() {
        stop();
        network::WebSocket::setFactory(previousSockets_);
    }

    // From the start state, the commands performed; the console's words on the first refused.
    std::string startAndPerform(const std::vector<std::string>& commands) {
        stop();
        env_ = std::make_unique<vantelo::test::TestEnvironment>();
        timersAtStart_ = foundation::Timer::liveCount();
        journey_ = std::make_unique<LayoutJourney>(*env_, configuration_, start_.settings, start_.launchArguments);
        journey_->settleAtLeast(kLeastSettling);
        ++tally_.starts;
        performed_.clear();
        std::string said;
        for (const auto& command : commands) {
            auto words = perform(command);
            if (said.empty()) said = words;
        }
        return said;
    }

    std::string perform(const std::string& command) {
        ++tally_.commands;
        performed_.push_back(command);
        std::string said = journey_->attempt(command);
        // A page's transfer ends when the machine's network answers, not at a point of the virtual
        // clock: its answer waits on its queue before the next command, which takes it in, so
        // that each run reads the same.
        foundation::URLSession::shared().waitUntilIdle(kTransferPatience);
        return said;
    }

    const std::vector<std::string>& performed() const { return performed_; }

private:
    void stop() {
        if (journey_) {
            journey_.reset();
            // The program ended as `quit` ends it. A countdown it left running (the calibration's)
            // goes on to its end, as on the phone until the process is gone: its time passes here
            // before the environment checks that no timer outlived the run. The engine's ticker
            // lives as long as the engine, which the environment ends: it is stopped first, so
            // that no measuring runs in that time (it cost a fifth of the exploration).
            if (auto ticker = vantelo::Core::shared().coreTicker) ticker->invalidate();
            for (int i = 0; i < 1000 && foundation::Timer::liveCount() > timersAtStart_; ++i) env_->advanceBy(0.04);
        }
        env_.reset();
    }

    Configuration configuration_;
    StartState start_;
    Exploration& tally_;
    std::unique_ptr<vantelo::test::TestEnvironment> env_;
    std::size_t timersAtStart_ = 0;
    std::unique_ptr<LayoutJourney> journey_;
    std::vector<std::string> performed_;
    network::WebSocket::Factory previousSockets_;
};

// What the explorer knows of a state: what a person can do there, how much of it was tried, and
// where each tried action led.
struct KnownState {
    std::vector<Action> actions;
    std::size_t tried = 0;
    std::map<std::size_t, std::string> leadsTo;
};

// Breadth first around where it is: the explorer tries the next untried action of the state it is
// in; where every action was tried, it goes by the ways it knows to the nearest state with one
// untried; where there is none, it starts the program again.
struct Explorer {
    const Configuration& configuration;
    const ExplorationBounds& bounds;
    Exploration result;
    std::map<std::string, KnownState> known;
    std::map<std::string, int> statesOfScreens;
    std::map<std::string, std::set<std::string>> triedOnScreen;
    std::set<std::string> faults;
    std::set<std::string> swept;  // the screens whose pagers were swept through
    std::string startName;  // the start state being explored from

    void note(const StartState& start, const std::vector<std::string>& commands, const std::string& problem) {
        if (!faults.insert(problem).second) return;
        auto window = shownWindow();
        result.findings.push_back({start.name, commands, problem, window ? ui::textSnapshot(*window, true) : std::string()});
    }

    void check(const StartState& start, const std::vector<std::string>& commands) {
        auto window = shownWindow();
        if (!window) return;
        if (const auto screens = screensOf(explorerStateKey(*window)); screens.find("\n  page ") != std::string::npos) {
            result.pagesChecked.insert(screens);
        }
        for (const auto& problem : ui::layoutProblems(*window, deliberateOverlays())) {
            note(start, commands, "[" + problem.screen + "] " + problem.description);
        }
    }

    // Swipes each pager the state shown now holds through every page, checking each, unless a
    // sweep went through the same screens already (each page of the main screen in every state of
    // it would cost more than the rest of the exploration); then comes back to the state, by
    // starting again where turning the pages back did not bring it back (a step of the
    // walkthrough done by a swipe). The commands it took.
    int sweepPagers(ExplorerRun& run, const StartState& start) {
        auto window = shownWindow();
        if (!window) return 0;
        const std::string key = explorerStateKey(*window);
        std::string screens;
        std::istringstream lines(screensOf(key));
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("[")) screens += line + "\n";
        }
        if (!swept.insert(screens).second) return 0;
        std::vector<std::weak_ptr<ui::PageViewController>> pagers;
        collectPagers(window, *window, pagers);
        if (pagers.empty()) return 0;
        const int commandsBefore = result.commands;
        const auto performedBefore = run.performed();
        for (const auto& held : pagers) {
            // Turns the page once; false where no page lies that way or the pager is gone.
            const auto turn = [&](bool forward) {
                auto pager = held.lock();
                auto shown = shownWindow();
                if (!pager || !shown || pager->viewControllers().empty() || !pagerShownAs(pager->view(), *shown)) return false;
                const auto name = nameInside(pager->view(), *shown);
                if (!name) return false;
                const auto page = pager->viewControllers().front();
                run.perform(turnCommand(*pager, forward) + " " + *name);
                shown = shownWindow();
                if (!shown || pager->viewControllers().empty() || pager->viewControllers().front() == page) return false;
                check(start, run.performed());
                return true;
            };
            constexpr int kMostPages = 16;
            int ahead = 0;
            while (ahead < kMostPages && turn(true)) ++ahead;
            int behind = 0;
            while (behind < kMostPages && turn(false)) ++behind;
            for (int back = behind - ahead; back > 0 && turn(true); --back) {
            }
        }
        window = shownWindow();
        if (result.commands > commandsBefore && (!window || explorerStateKey(*window) != key)) {
            run.startAndPerform(performedBefore);
        }
        return result.commands - commandsBefore;
    }

    // Goes `way` from its start state, checking each state on the way: a way to a pager's last
    // page by its buttons passes every page before it.
    void go(const WayIn& way, const StartState& start) {
        ExplorerRun run(configuration, start, result);
        startName = start.name;
        run.startAndPerform({});
        check(start, {});
        for (const auto& command : way.commands) {
            std::string said = run.perform(command);
            // A row below the part of the screen shown is swiped up first, as a person does.
            for (int swipes = 0; swipes < 6 && said.find("swipe up") != std::string::npos; ++swipes) {
                run.perform("swipe up");
                said = run.perform(command);
            }
            if (!said.empty()) {
                result.waysRefused.push_back(start.name + ": \"" + command + "\" after " + std::to_string(run.performed().size() - 1) +
                                             " commands: " + said);
                return;
            }
            check(start, run.performed());
        }
    }

    // The state `key` shown now, its actions listed when it is new. Beyond the bounds a new state
    // is checked all the same but not explored further.
    KnownState& arrive(const std::string& key) {
        auto [found, isNew] = known.try_emplace(key);
        if (!isNew) return found->second;
        ++result.states;
        result.visited.push_back({startName, key});
        int& ofScreens = statesOfScreens[screensOf(key)];
        if (++ofScreens <= bounds.statesPerScreen && result.states <= bounds.states) {
            if (auto window = shownWindow()) found->second.actions = actionsOn(*window);
        }
        return found->second;
    }

    bool hasUntried(const std::string& key) {
        const auto& state = known[key];
        const auto& triedHere = triedOnScreen[screensOf(key)];
        for (std::size_t i = state.tried; i < state.actions.size(); ++i) {
            if (!triedHere.contains(state.actions[i].identity)) return true;
        }
        return false;
    }

    // The first action on the shortest known way from `from` to a state with an action untried.
    std::optional<std::size_t> wayOn(const std::string& from) {
        std::map<std::string, std::size_t> firstStep;
        std::deque<std::string> frontier{from};
        firstStep[from] = 0;
        while (!frontier.empty()) {
            const std::string at = frontier.front();
            frontier.pop_front();
            const auto& state = known[at];
            if (at != from && hasUntried(at)) return firstStep[at];
            for (const auto& [action, to] : state.leadsTo) {
                if (firstStep.contains(to) || !known.contains(to)) continue;
                firstStep[to] = at == from ? action : firstStep[at];
                frontier.push_back(to);
            }
        }
        return std::nullopt;
    }

    void from(const StartState& start) {
        ExplorerRun run(configuration, start, result);
        startName = start.name;
        // What is stored differs from one start state to the next, and so may what a control does.
        triedOnScreen.clear();
        // Sweeping a pager's pages is a part of checking a state: it spends none of the bounds.
        int budget = result.commands + bounds.commands;
        bool firstRun = true;
        while (result.commands < budget) {
            run.startAndPerform({});
            auto window = shownWindow();
            if (!window) return;
            std::string key = explorerStateKey(*window);
            // Each start state's own screen is explored again: what is stored differs.
            if (!known.contains(key)) {
                check(start, {});
                budget += sweepPagers(run, start);
            }
            KnownState& root = arrive(key);
            if (firstRun) {
                root.tried = 0;
                if (root.actions.empty()) root.actions = actionsOn(*window);
            }
            firstRun = false;
            int withoutNews = 0;
            bool moved = false;
            while (result.commands < budget && withoutNews < 20) {
                KnownState& state = known[key];
                std::size_t index = 0;
                // Each control of a screen (and page) once: the settings button of each state of
                // the main screen opens the same settings.
                auto& triedHere = triedOnScreen[screensOf(key)];
                while (state.tried < state.actions.size() && triedHere.contains(state.actions[state.tried].identity)) ++state.tried;
                if (state.tried < state.actions.size()) {
                    index = state.tried++;
                    triedHere.insert(state.actions[index].identity);
                } else if (auto way = wayOn(key)) {
                    index = *way;
                    ++withoutNews;
                } else {
                    break;
                }
                const Action action = state.actions[index];
                std::string refused;
                for (const auto& command : action.commands) {
                    const std::string said = run.perform(command);
                    if (refused.empty() && !said.empty()) refused = said;
                }
                moved = true;
                window = shownWindow();
                if (window && !refusalIsExpected(refused, *window)) {
                    note(start, run.performed(), "the console refused \"" + action.commands.front() + "\": " + refused);
                } else if (!refused.empty()) {
                    // Out of sight, covered for now or disabled here: tried again where it is in
                    // sight (a settings row a swipe brings up).
                    triedOnScreen[screensOf(key)].erase(action.identity);
                }
                window = shownWindow();
                if (!window) break;
                const std::string reached = explorerStateKey(*window);
                known[key].leadsTo[index] = reached;
                const bool isNew = !known.contains(reached);
                arrive(reached);
                if (isNew) withoutNews = 0;
                // A state known already may show otherwise: a switch flipped, a row picked.
                check(start, run.performed());
                if (isNew) budget += sweepPagers(run, start);
                key = reached;
            }
            if (!moved) return;
        }
    }
};

}  // namespace exploring

const std::vector<StartState>& explorerStartStates() {
    static const std::vector<StartState> starts{
        {"a first start", {}, {}},
        {"a returning person", returningUser(3), {}},
        {"a calibrated meter",
         [](foundation::UserDefaults& defaults) {
             returningUser(3)(defaults);
             defaults.setDouble(std::string(vantelo::SettingsKey::userCalibrationFactor), 1.25);
             defaults.setBool(std::string(vantelo::SettingsKey::userCalibrationEnabled), true);
             defaults.setInteger(std::string(vantelo::SettingsKey::deviceCalibrationVersion),
                                 vantelo::CalibrationHelper::CURRENT_DEVICE_CALIBRATION_VERSION);
             defaults.setString(std::string(vantelo::SettingsKey::lastCalibrationValue), "40000 lux");
             defaults.setDate(std::string(vantelo::SettingsKey::lastCalibrationDate), foundation::Date::now());
         },
         {}},
        {"the developer setting on",
         [](foundation::UserDefaults& defaults) {
             returningUser(3)(defaults);
             defaults.setBool(std::string(vantelo::SettingsKey::developerMode), true);
         },
         {"--lux-meter-sim", "1200"}},
        {"the accessory chosen",
         [](foundation::UserDefaults& defaults) {
             returningUser(3)(defaults);
             defaults.setInteger(std::string(vantelo::SettingsKey::diffuser), vantelo::rawValue(vantelo::Diffuser::ACCESSORY));
         },
         {}},
    };
    return starts;
}

std::string explorerStateKey(const ui::Window& window) {
    // An identifier made anew at each start (the support ID) would make every visit a new state,
    // and what the explorer reaches would depend on the identifiers drawn.
    static const std::regex identifier("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
    std::string key;
    std::istringstream lines(std::regex_replace(ui::textSnapshot(window), identifier, "ID"));
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(": ");
        // A switch's position and a picker's row are where the explorer flips and picks; a page
        // control's page is a place in the screens.
        if (colon != std::string::npos && (line.starts_with("  switch ") || line.starts_with("  picker "))) {
            key += line.substr(0, colon) + "\n";
        } else if (line.starts_with("  page ")) {
            key += line + "\n";
        } else {
            key += exploring::withoutNumbers(line) + "\n";
        }
    }
    return key;
}

Exploration explore(const Configuration& configuration, const std::vector<StartState>& starts, const ExplorationBounds& bounds,
                    const std::vector<WayIn>& ways) {
    exploring::Explorer explorer{configuration, bounds, {}, {}, {}, {}, {}, {}, {}};
    for (const auto& start : starts) explorer.from(start);
    for (const auto& way : ways) explorer.go(way, starts.at(way.start));
    return std::move(explorer.result);
}

std::string describe(const Configuration& configuration, const ExplorerFinding& finding) {
    std::ostringstream out;
    out << "on the " << configuration.model << " in \"" << configuration.language << "\", from " << finding.start << ": "
        << finding.problem << "\n  replay: vantelo --device \"" << configuration.model << "\" (language " << configuration.language
        << ", " << finding.start << "), then:";
    for (const auto& command : finding.commands) out << "\n    " << command;
    out << "\n    show frames\n" << finding.frames;
    return out.str();
}

std::vector<std::string> modelsWithDistinctDisplays() {
    const auto sameDisplay = [](const device::Display& a, const device::Display& b) {
        return a.width == b.width && a.height == b.height && a.scale == b.scale && a.safeTop == b.safeTop &&
               a.safeBottom == b.safeBottom && a.roundedCorners == b.roundedCorners;
    };
    std::vector<std::string> models;
    std::vector<device::Display> displays;
    const auto& catalogue = device::ModelCatalogue::shared();
    for (const auto& model : catalogue.all()) {
        // The models without a calibration are the 32-bit ones, which cannot run the program.
        if (!model.display || !vantelo::DeviceCalibrationMapping::calibrationId(model)) continue;
        if (std::any_of(displays.begin(), displays.end(), [&](const auto& known) { return sameDisplay(known, *model.display); })) continue;
        displays.push_back(*model.display);
        // The display goes by the name the journeys know it by, where one of their models has it.
        std::string name = model.displayName;
        for (const auto& journeys : kModels) {
            const auto other = catalogue.byDisplayName(journeys);
            if (other && other->display && sameDisplay(*other->display, *model.display)) name = journeys;
        }
        models.push_back(name);
    }
    return models;
}

}  // namespace app::layout
