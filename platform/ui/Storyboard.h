#pragma once
// Storyboards as a registry: (storyboard name, identifier) maps to a scene, which makes the
// controller and, when its view loads, builds the view tree in code and connects the outlets
// (then every view of it is awoken, see Nib). Instantiation sets the controller's storyboard, so
// a screen can instantiate its siblings.
//
// A storyboard or identifier that is not registered is a programming error naming it (an
// InterfaceError in development builds), never a silent wrong screen.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/InterfaceError.h"
#include "platform/ui/ViewController.h"

namespace ui {

class Storyboard : public std::enable_shared_from_this<Storyboard> {
public:
    using ControllerFactory = std::function<std::shared_ptr<ViewController>()>;
    using ViewBuilder = ViewController::ViewBuilder;

    // The storyboard `name`; a name without registered scenes is a programming error.
    static std::shared_ptr<Storyboard> named(const std::string& name);

    static void registerScene(const std::string& storyboard, const std::string& identifier, ControllerFactory make,
                              ViewBuilder build);
    // A scene of controller type T (default-constructed) whose builder gets the controller typed.
    template <typename T>
    static void registerScene(const std::string& storyboard, const std::string& identifier,
                              std::function<std::shared_ptr<View>(T&)> build) {
        registerScene(
            storyboard, identifier, [] { return std::make_shared<T>(); },
            [build = std::move(build)](ViewController& controller) -> std::shared_ptr<View> {
                return build(dynamic_cast<T&>(controller));
            });
    }
    static void setInitialScene(const std::string& storyboard, const std::string& identifier);
    static bool hasScene(const std::string& storyboard, const std::string& identifier);
    // Whether `storyboard` has an initial scene that is registered (the application's entry
    // point launches with it then).
    static bool hasInitialScene(const std::string& storyboard);

    const std::string& name() const { return name_; }
    std::shared_ptr<ViewController> instantiateViewController(const std::string& identifier);
    // The scene as T; a scene of another type is a programming error.
    template <typename T>
    std::shared_ptr<T> instantiate(const std::string& identifier) {
        auto controller = std::dynamic_pointer_cast<T>(instantiateViewController(identifier));
        if (!controller) reportProgrammingError("scene \"" + identifier + "\" of storyboard \"" + name_ + "\" has another type");
        return controller;
    }
    std::shared_ptr<ViewController> instantiateInitialViewController();

    explicit Storyboard(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
};

}  // namespace ui
