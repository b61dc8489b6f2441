#pragma once
// The store's review prompt. `requestReview` asks for it; the platform alone decides whether
// anything is shown, and headless nothing ever is: the requests are counted for tests and noted
// in the diagnostic log. Safe from any thread.
#include <cstddef>

namespace store {

class ReviewController {
public:
    static void requestReview();
    // Requests since the start (the test environment starts each test at zero).
    static std::size_t requestCount();
};

}  // namespace store
