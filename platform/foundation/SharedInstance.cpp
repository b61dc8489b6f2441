/*
 * Keeps one process-wide list of reset callbacks, one added by each SharedInstance as it is built,
 * and runs them all on resetAll, newest first.
 */
#include "platform/foundation/SharedInstance.h"

#include <vector>

namespace foundation {
namespace {
std::mutex sharedInstancesMutex;
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> all;
    return all;
}
}  // namespace

void SharedInstances::registerReset(std::function<void()> reset) {
    std::lock_guard lock(sharedInstancesMutex);
    resets().push_back(std::move(reset));
}

void SharedInstances::resetAll() {
    std::vector<std::function<void()>> all;
    {
        std::lock_guard lock(sharedInstancesMutex);
        // Copied so the callbacks run unlocked: a reset that registers another instance would
        // otherwise deadlock on this mutex.
        all = resets();
    }
    // Later instances may hold earlier ones: drop them newest first.
    for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)();
}

}  // namespace foundation
