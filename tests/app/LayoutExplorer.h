#pragma once
// A person trying everything: from a start state (a first start, a returning person, ...) the
// explorer taps every control the screen in front offers, picks every picker row and segment,
// swipes every scroll view and pager, types into every field and waits for what time brings, each
// through the touch console as a person types it (LayoutJourney.h), and so reaches, breadth first,
// every screen and state a person can reach. A state is known by its screens and the texts they
// show, with the numbers that change by themselves (readings, counters), a switch's position and a
// picker's row left out, so that a reading changing every tick is no new state and flipping a
// switch is checked where it is done without making every combination of switches a state of its
// own. Each state is checked by the layout check (platform/ui/LayoutCheck.h); a control the
// explorer meant to use that the console refuses as covered or out of reach is a finding too.
//
// The program's state lives in shared instances, so the explorer goes back to a state by starting
// the program again (a fresh test environment) and replaying the commands that led there; a command
// that leaves the state as it was needs no going back. A finding names the model, the language, the
// start state and those commands, which a person replays in the program (`vantelo --device MODEL`
// with the start state's settings, then the commands, then `show frames`).
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/UserDefaults.h"
#include "tests/app/LayoutJourney.h"

namespace app::layout {

// Settings stored before the program starts, and its launch arguments.
struct StartState {
    std::string name;
    std::function<void(foundation::UserDefaults&)> settings;
    std::vector<std::string> launchArguments;
};

// The first start; a returning person past the terms and the walkthrough; one who calibrated;
// one with the developer setting on; one who chose the accessory diffuser.
const std::vector<StartState>& explorerStartStates();

// A way a person goes from a start state (the index of one of the start states explored) to a
// screen the explorer's bounds would not let it reach, such as a pager's last page, each state on
// the way checked.
struct WayIn {
    std::size_t start = 0;
    std::vector<std::string> commands;
};

// How far the explorer goes from each start state.
struct ExplorationBounds {
    int commands = 0;         // console commands from each start state, replays included
    int states = 0;           // states explored in all, over every start state
    int statesPerScreen = 0;  // states of one screen (the same screens in front) explored, such as a carousel's cards
};

struct ExplorerFinding {
    std::string start;                  // the start state's name
    std::vector<std::string> commands;  // from the start state, as a person types them
    std::string problem;                // the layout check's words, or the console's refusal
    std::string frames;                 // the screen with frames, as `show frames` prints it
};

struct Exploration {
    int states = 0;    // distinct states reached
    int commands = 0;  // console commands performed, replays included
    int starts = 0;    // times the program started
    // Each distinct state reached, in the order reached: the start state's name and the state's key.
    std::vector<std::pair<std::string, std::string>> visited;
    // Each page the layout check judged, as its screens' headings and the page indicator's line
    // ("[CalibrationViewController, full screen]\n  page pageControl: 4 of 4\n").
    std::set<std::string> pagesChecked;
    // Ways in whose command a person could not perform, with the console's words.
    std::vector<std::string> waysRefused;
    std::vector<ExplorerFinding> findings;  // each fault once, reached the shortest way found
};

// Explores from each of `starts` on `configuration`'s model and language, then goes each of `ways`.
// Where it first comes to screens (the screens in front) with a pager (`ui::PageViewController`),
// it swipes it through to its last page, back to its first and on to the page it was on, checking
// each page as a part of that state, spending none of the bounds: a pager makes its pages afresh
// as it turns, so the check cannot step through them as it steps a scroll view, and a page
// reached only by many swipes would otherwise be checked only where the bounds reach it.
Exploration explore(const Configuration& configuration, const std::vector<StartState>& starts, const ExplorationBounds& bounds,
                    const std::vector<WayIn>& ways = {});

// A finding as a person reads it: where, what, and the lines to replay it.
std::string describe(const Configuration& configuration, const ExplorerFinding& finding);

// The normalised key of the state `window` shows (see above).
std::string explorerStateKey(const ui::Window& window);

// One model for each distinct display of the catalogue (its size, scale, safe area and corners)
// among the models the program runs on, the first in the catalogue's order that has it.
std::vector<std::string> modelsWithDistinctDisplays();

}  // namespace app::layout
