/*
 * Counts review requests in an atomic counter reached through a SharedInstance and logs each one;
 * `requestCount` reads the same counter, so increments from any thread are all counted.
 */
#include "platform/store/ReviewController.h"

#include <atomic>
#include <memory>

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"

namespace store {
namespace {
struct Requests {
    std::atomic<std::size_t> count{0};
};

Requests& requests() {
    static foundation::SharedInstance<Requests> instance([] { return std::make_shared<Requests>(); });
    return instance.get();
}
}  // namespace

void ReviewController::requestReview() {
    ++requests().count;
    foundation::log("store: review requested");
}

std::size_t ReviewController::requestCount() { return requests().count; }

}  // namespace store
