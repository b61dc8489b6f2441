#pragma once
// How long a test waits for an event (the program's, a child's, a loopback server's, a thread's)
// before it gives up. A wait ends on its event, so a passing test takes no longer for this; it
// only has to outlast a sanitised build on a machine loaded many times over, where ten seconds
// were once too few, and still fail a broken test instead of hanging it.

namespace vantelo::test {

inline constexpr double kPatienceSeconds = 120;

}  // namespace vantelo::test
