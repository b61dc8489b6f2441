/*
 * Keeps every registered scene in one shared registry keyed by (storyboard, identifier), plus each
 * storyboard's initial identifier. A Storyboard object carries only its name. Instantiation looks
 * up the scene, makes the controller, gives it this storyboard and the view builder, then awakes
 * it. An unknown name or identifier is reported as a programming error; after that report, a plain
 * ViewController is returned.
 */
#include "platform/ui/Storyboard.h"

#include <map>
#include <utility>

#include "platform/foundation/SharedInstance.h"

namespace ui {
namespace {

struct Scene {
    Storyboard::ControllerFactory make;
    Storyboard::ViewBuilder build;
};

struct StoryboardRegistry {
    std::map<std::pair<std::string, std::string>, Scene> scenes;
    std::map<std::string, std::string> initial;

    bool hasStoryboard(const std::string& name) const {
        // Pairs sort by name first, and (name, "") comes before every other pair with that name,
        // so the first entry at or after it belongs to the name if any entry does.
        auto it = scenes.lower_bound({name, ""});
        return it != scenes.end() && it->first.first == name;
    }
};

StoryboardRegistry& storyboardRegistry() {
    static foundation::SharedInstance<StoryboardRegistry> instance([] { return std::make_shared<StoryboardRegistry>(); });
    return instance.get();
}

}  // namespace

std::shared_ptr<Storyboard> Storyboard::named(const std::string& name) {
    // If the report returns, a storyboard with the name is still made.
    if (!storyboardRegistry().hasStoryboard(name)) reportProgrammingError("no storyboard named \"" + name + "\" is registered");
    return std::make_shared<Storyboard>(name);
}

void Storyboard::registerScene(const std::string& storyboard, const std::string& identifier, ControllerFactory make,
                               ViewBuilder build) {
    // Registering the same pair again replaces the scene.
    storyboardRegistry().scenes[{storyboard, identifier}] = Scene{std::move(make), std::move(build)};
}

void Storyboard::setInitialScene(const std::string& storyboard, const std::string& identifier) {
    storyboardRegistry().initial[storyboard] = identifier;
}

bool Storyboard::hasScene(const std::string& storyboard, const std::string& identifier) {
    return storyboardRegistry().scenes.count({storyboard, identifier}) > 0;
}

bool Storyboard::hasInitialScene(const std::string& storyboard) {
    auto it = storyboardRegistry().initial.find(storyboard);
    // An initial identifier whose scene is not registered counts as none.
    return it != storyboardRegistry().initial.end() && hasScene(storyboard, it->second);
}

std::shared_ptr<ViewController> Storyboard::instantiateViewController(const std::string& identifier) {
    auto it = storyboardRegistry().scenes.find({name_, identifier});
    if (it == storyboardRegistry().scenes.end()) {
        reportProgrammingError("storyboard \"" + name_ + "\" has no scene with the identifier \"" + identifier + "\"");
        return std::make_shared<ViewController>();
    }
    auto controller = it->second.make();
    // shared_from_this requires the storyboard to be held by a shared_ptr, as named() returns it.
    controller->setViewBuilder(shared_from_this(), it->second.build);
    // Awoken only after the view builder is set.
    controller->awakeFromNib();
    return controller;
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() {
    auto it = storyboardRegistry().initial.find(name_);
    if (it == storyboardRegistry().initial.end()) {
        reportProgrammingError("storyboard \"" + name_ + "\" has no initial scene");
        return std::make_shared<ViewController>();
    }
    // Goes through the same lookup, so an initial identifier that is not registered is reported
    // there.
    return instantiateViewController(it->second);
}

}  // namespace ui
