#pragma once
// The most heap the process held at once over a stretch of a test, above what it held at the
// start: every allocation of every thread counts, the libraries' too (the HTTP client, the HTML
// parser, the property-list writer), so a test can hold code to what it really keeps in memory
// rather than to what the code believes it keeps.
//
// Counted by AddressSanitizer's allocation hooks, so only in a sanitized build (the checked build
// the CI runs); `available()` is false elsewhere and the test should skip.
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
std::size_t __sanitizer_get_current_allocated_bytes();
}
#endif

namespace vantelo::test {

class HeapPeak {
public:
    static bool available() {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return false;
#endif
    }

    // What the process holds on its heap now, in bytes (0 where not available).
    static std::size_t heldNow() {
#if defined(__SANITIZE_ADDRESS__)
        return __sanitizer_get_current_allocated_bytes();
#else
        return 0;
#endif
    }

    // Starts counting from what is held now.
    HeapPeak() {
        install();
        held().store(0);
        peak().store(0);
        counting().store(true);
    }
    ~HeapPeak() { counting().store(false); }
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    // The most held at once since the start, above what was held then, in bytes. Memory freed
    // since the start that was allocated before it makes the figure only smaller, never larger.
    std::size_t bytes() const { return static_cast<std::size_t>(std::max<long long>(peak().load(), 0)); }

private:
    static std::atomic<long long>& held() {
        static std::atomic<long long> value{0};
        return value;
    }
    static std::atomic<long long>& peak() {
        static std::atomic<long long> value{0};
        return value;
    }
    static std::atomic<bool>& counting() {
        static std::atomic<bool> value{false};
        return value;
    }

#if defined(__SANITIZE_ADDRESS__)
    static void allocated(const volatile void*, std::size_t size) {
        if (!counting().load(std::memory_order_relaxed)) return;
        const long long now = held().fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
        long long highest = peak().load();
        while (now > highest && !peak().compare_exchange_weak(highest, now)) {
        }
    }
    static void freed(const volatile void* pointer) {
        if (!counting().load(std::memory_order_relaxed) || !pointer) return;
        held().fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(pointer)));
    }
    static void install() {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&allocated, &freed) != 0;
        (void)installed;
    }
#else
    static void install() {}
#endif
};

}  // namespace vantelo::test
