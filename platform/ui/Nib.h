#pragma once
// Interface files as code: a nib name maps to a factory that builds the nib's top-level views
// and connects their outlets. Instantiating a nib then gives every view of those trees the
// platform's awakeFromNib, followed by the application's awake extensions (the application adds
// one that letter-spaces labels and buttons).
//
// A nib name that is not registered is a programming error naming it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;

class Nib {
public:
    using Factory = std::function<std::vector<std::shared_ptr<View>>()>;
    using AwakeExtension = std::function<void(View&)>;

    static void registerNib(const std::string& name, Factory factory);
    static bool isRegistered(const std::string& name);
    // The nib's top-level views, awake.
    static std::vector<std::shared_ptr<View>> instantiate(const std::string& name);

    // Runs after every view's awakeFromNib for the rest of the run (registrations survive the
    // test environment's reset, like code linked into the program).
    static void addAwakeExtension(const std::string& key, AwakeExtension extension);
    // awakeFromNib and the extensions for `root` and every view below it, except the trees of
    // other controllers' root views (they awake with their own controller).
    static void awake(View& root);
};

}  // namespace ui
