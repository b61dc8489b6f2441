#pragma once
// For stress tests of calls made on two threads at once: runs `other` on a new thread and `here`
// on this one, both let go at the same moment, and returns once both have returned.
#include <atomic>
#include <thread>

namespace vantelo::test {

template <typename Other, typename Here>
void atOnce(Other other, Here here) {
    std::atomic<int> ready{0};
    const auto together = [&ready] {
        ++ready;
        while (ready < 2) std::this_thread::yield();
    };
    std::thread thread([&] {
        together();
        other();
    });
    together();
    here();
    thread.join();
}

}  // namespace vantelo::test
