#pragma once
// A person's way through the screens on one device model and in one language, checking at each
// stop what the layout check finds (platform/ui/LayoutCheck.h): the program's host in virtual time
// on the model (`--device`), driven by the touch console as from a pipe, so a control a finger
// cannot reach on that model fails the journey where a person would meet it.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/DeliberateOverlays.h"
#include "app/MeterHost.h"
#include "app/ProgramOptions.h"
#include "app/TouchConsole.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TextSnapshot.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace app::layout {

// The smallest phone, a home-button phone of the usual size, a notched one, the tallest, the
// largest iPad.
inline const std::vector<std::string> kModels{"iPhone SE", "iPhone 8", "iPhone 14", "iPhone 14 Pro Max",
                                              "iPad Pro (12.9-inch) (6th generation)"};
// The eight languages of the interface; English and German (whose texts are the longest) run on
// every model, all of them on the smallest phone and the largest iPad.
inline const std::vector<std::string> kLanguages{"en", "de", "es", "fr", "pt", "ru", "zh-Hans", "zh-Hant"};
inline const std::vector<std::string> kLanguagesOnEveryModel{"en", "de"};
inline bool runsEveryLanguage(const std::string& model) {
    return model == kModels.front() || model == kModels.back();
}

struct Configuration {
    std::string model;
    std::string language;

    friend void PrintTo(const Configuration& c, std::ostream* out) { *out << c.model << " in " << c.language; }
};

inline std::vector<Configuration> everyConfiguration() {
    std::vector<Configuration> all;
    for (const auto& model : kModels) {
        for (const auto& language : runsEveryLanguage(model) ? kLanguages : kLanguagesOnEveryModel) {
            all.push_back({model, language});
        }
    }
    return all;
}

inline std::string nameOf(const ::testing::TestParamInfo<Configuration>& info) {
    std::string name;
    for (char c : info.param.model + "_" + info.param.language) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// `tap` of the text `key` shows in the journey's language.
inline std::string tapText(const std::string& key) { return "tap " + foundation::localized(key); }

// Terms accepted and the walkthrough seen, `opens` openings ago.
inline auto returningUser(std::int64_t opensSinceWalkthrough, std::int64_t opens = 2) {
    return [=](foundation::UserDefaults& defaults) {
        defaults.setBool("hasAcceptedTerms", true);
        defaults.setBool("hasViewedWalkthrough", true);
        defaults.setInteger("openCountSinceOnboarding", opensSinceWalkthrough);
        defaults.setInteger("appOpenCount", opens);
    };
}

// The screen in front: the last one presented over the window's root screen.
inline std::shared_ptr<ui::View> frontScreen() {
    auto window = ui::Application::shared().keyWindow();
    if (!window || !window->rootViewController()) return window;
    auto front = window->rootViewController();
    while (auto next = front->presentedViewController()) front = next;
    return front->view();
}

// The shown view called `name` in the tree of `view`, if any.
inline std::shared_ptr<ui::View> namedIn(const std::shared_ptr<ui::View>& view, const std::string& name) {
    if (!view || view->isHidden()) return nullptr;
    if (view->outletName() == name) return view;
    for (const auto& child : view->subviews()) {
        if (auto found = namedIn(child, name)) return found;
    }
    return nullptr;
}

class LayoutJourney {
public:
    // The program on `configuration`'s model and language, with `settings` stored before it starts
    // (a returning user, an open count); `beforeLaunch` runs once the model's screen is set.
    LayoutJourney(vantelo::test::TestEnvironment& env, const Configuration& configuration,
                  const std::function<void(foundation::UserDefaults&)>& settings = {},
                  std::vector<std::string> launchArguments = {}, const std::function<void()>& beforeLaunch = {})
        : env_(env), configuration_(configuration) {
        MeterHost::registerScreens();
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setDeviceValue("AppleLanguages",
                                foundation::PropertyValue(foundation::PropertyArray{foundation::PropertyValue(configuration.language)}));
        foundation::Bundle::resetMain();
        if (settings) settings(defaults);
        std::vector<std::string> arguments{"--device", configuration.model};
        arguments.insert(arguments.end(), launchArguments.begin(), launchArguments.end());
        std::vector<std::string> commandLine{"vantelo"};
        commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
        foundation::ProcessInfo::processInfo().setArguments(commandLine);
        auto parsed = ProgramOptions::parse(arguments);
        if (!std::holds_alternative<ProgramOptions>(parsed)) {
            ADD_FAILURE() << std::get<std::string>(parsed);
            return;
        }
        host_ = std::make_unique<MeterHost>(std::get<ProgramOptions>(parsed), out_, err_);
        started_ = host_->start(beforeLaunch);
        EXPECT_TRUE(started_) << err_.str();
        settle();
    }

    ~LayoutJourney() {
        if (!host_) return;
        host_->console()->receive("quit");
        for (int i = 0; i < 100 && !host_->isFinished(); ++i) {
            env_.drain();
            env_.advanceBy(0.04);
        }
    }

    LayoutJourney(const LayoutJourney&) = delete;
    LayoutJourney& operator=(const LayoutJourney&) = delete;

    // How long each command lets the program run at least after it, in virtual seconds (a second
    // unless told: the readings and the once-a-second checks have shown their values by then).
    void settleAtLeast(double seconds) { leastSteps_ = static_cast<int>(seconds / 0.04 + 0.5); }

    // Performs `commands` as a person types them, then checks the screen they lead to, which a
    // failure calls `stop`.
    void visit(const std::string& stop, const std::vector<std::string>& commands) {
        if (!started_) return;
        perform(stop, commands);
        check(stop);
    }

    // Performs `commands` as a person types them at `stop`, each of them taken.
    void perform(const std::string& stop, const std::vector<std::string>& commands) {
        if (!started_) return;
        for (const auto& command : commands) {
            const int before = host_->console()->refusals();
            err_.str("");
            host_->console()->receive(command);
            settle();
            EXPECT_EQ(host_->console()->refusals(), before)
                << where(stop) << ": \"" << command << "\" was refused: " << err_.str() << screenText();
        }
    }

    // Performs `command` as a person types it; what the console said on stderr (empty when it was
    // taken).
    std::string attempt(const std::string& command) {
        if (!started_) return {};
        err_.str("");
        host_->console()->receive(command);
        settle();
        return err_.str();
    }

    // Starts `command` (a finger resting on a button), checks the screen `seconds` into it, as a
    // person sees it before the finger lifts, then lets the command end.
    void visitWhile(const std::string& stop, const std::string& command, double seconds) {
        if (!started_) return;
        const int before = host_->console()->refusals();
        err_.str("");
        host_->console()->receive(command);
        env_.drain();
        env_.advanceBy(seconds);
        EXPECT_EQ(host_->console()->refusals(), before)
            << where(stop) << ": \"" << command << "\" was refused: " << err_.str() << screenText();
        check(stop);
        settle();
    }

    // The layout check on the screen shown now.
    void check(const std::string& stop) {
        auto window = ui::Application::shared().keyWindow();
        ASSERT_TRUE(window) << where(stop);
        for (const auto& problem : ui::layoutProblems(*window, deliberateOverlays())) {
            ADD_FAILURE() << where(stop) << " [" << problem.screen << "]: " << problem.description;
        }
    }

    // What the program printed on its standard output (the screens the console printed).
    std::string printed() const { return out_.str(); }

    std::string screenText() const {
        auto window = ui::Application::shared().keyWindow();
        return window ? "\n" + ui::textSnapshot(*window) : std::string();
    }

private:
    std::string where(const std::string& stop) const {
        return stop + " on the " + configuration_.model + " in \"" + configuration_.language + "\"";
    }

    // Until the console has done what it was given and the screen is still (bounded).
    void settle() {
        for (int i = 0; i < 1500; ++i) {
            env_.drain();
            env_.advanceBy(0.04);
            if (!host_->console()->isBusy() && !host_->console()->isSettling() && i >= leastSteps_) return;
        }
    }

    vantelo::test::TestEnvironment& env_;
    Configuration configuration_;
    std::ostringstream out_;
    std::ostringstream err_;
    std::unique_ptr<MeterHost> host_;
    bool started_ = false;
    int leastSteps_ = 25;
};

}  // namespace app::layout
