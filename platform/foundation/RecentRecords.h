#pragma once
// What a recorder keeps. The recorders (haptics, presentations, animations, analytics events,
// opened addresses, spoken texts) keep what the application did so that tests can read it back,
// and the program records the same way for as long as it runs: so each keeps only its newest
// records, far more than a test reads, and a run of days holds no more than a run of minutes.
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace foundation {

// The newest records a recorder keeps at the least; it holds at most twice as many.
inline constexpr std::size_t recentRecordsKept = 256;

// Called after each record: the oldest go once there are twice as many as are kept, all in one
// move, so that a record costs the same on average however long the run.
template <typename Record>
void keepRecent(std::vector<Record>& records) {
    if (records.size() < 2 * recentRecordsKept) return;
    records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(recentRecordsKept));
}

// A weak handle to an object made by std::make_shared keeps the object's storage (the object and
// its counts are one block) until the handle goes, long after the object was destroyed: a
// recorder that names a screen or a view weakly drops the handles of those already gone.
template <typename Record, typename Object>
void releaseExpired(std::vector<Record>& records, std::weak_ptr<Object> Record::*handle) {
    for (auto& record : records) {
        if ((record.*handle).expired()) (record.*handle).reset();
    }
}

}  // namespace foundation
