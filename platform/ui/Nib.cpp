/*
 * Keeps nib factories by name in a shared instance and awake extensions in a plain static table
 * kept outside it. Instantiating calls the nib's factory, then wakes every returned tree depth
 * first: awakeFromNib, then every extension in key order, skipping subtrees rooted at another
 * controller's view.
 */
#include "platform/ui/Nib.h"

#include <map>
#include <mutex>

#include "platform/foundation/SharedInstance.h"
#include "platform/ui/InterfaceError.h"
#include "platform/ui/View.h"

namespace ui {
namespace {

struct NibRegistry {
    std::map<std::string, Nib::Factory> factories;
};

NibRegistry& registry() {
    static foundation::SharedInstance<NibRegistry> instance([] { return std::make_shared<NibRegistry>(); });
    return instance.get();
}

std::map<std::string, Nib::AwakeExtension>& extensions() {
    static std::map<std::string, Nib::AwakeExtension> table;
    return table;
}

void awakeTree(View& view, const View& root) {
    // The root is always woken, even if it is a controller's view; a deeper view that is a
    // controller's root view is skipped with its whole subtree.
    if (&view != &root && view.owningViewController()) return;
    view.awakeFromNib();
    for (const auto& [key, extension] : extensions()) extension(view);
    // The subview list is copied, so an awake hook that adds or removes subviews does not disturb
    // the loop.
    const auto children = view.subviews();
    for (const auto& child : children) awakeTree(*child, root);
}

}  // namespace

// Registering a name again replaces its factory.
void Nib::registerNib(const std::string& name, Factory factory) { registry().factories[name] = std::move(factory); }

bool Nib::isRegistered(const std::string& name) { return registry().factories.count(name) > 0; }

std::vector<std::shared_ptr<View>> Nib::instantiate(const std::string& name) {
    auto it = registry().factories.find(name);
    if (it == registry().factories.end()) {
        reportProgrammingError("no nib named \"" + name + "\" is registered");
        return {};
    }
    auto views = it->second();
    for (const auto& view : views) {
        // Null entries are returned as they are, without waking.
        if (view) awake(*view);
    }
    return views;
}

// The same key replaces the earlier extension; the std::map runs them in key order, not in the
// order they were added.
void Nib::addAwakeExtension(const std::string& key, AwakeExtension extension) { extensions()[key] = std::move(extension); }

void Nib::awake(View& root) { awakeTree(root, root); }

}  // namespace ui
