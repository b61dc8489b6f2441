#pragma once
// Runs the main queue until `ready` holds, waiting (bounded, on a condition) for the threads of
// real WebSocket clients to post more whenever nothing is left to run. False after the tests'
// patience without a new event.
#include "platform/network/WebSocket.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Patience.h"

namespace vantelo::test {

template <typename Ready>
bool drainUntil(TestEnvironment& env, Ready ready) {
    for (;;) {
        const auto seen = network::WebSocket::eventsPosted();
        env.drain();
        if (ready()) return true;
        if (!network::WebSocket::waitForEventsPosted(seen + 1, kPatienceSeconds)) return false;
    }
}

}  // namespace vantelo::test
