/*
 * Answers writes on the simulated lux meter. A write of the exact query to its characteristic
 * schedules a two-line reading that is sent back as notifications cut into chunks. Other writes to
 * that characteristic succeed silently, and writes to any other characteristic fail.
 */
#include "platform/bluetooth/LuxMeterSimulator.h"

#include <algorithm>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/WeakFrom.h"

namespace bluetooth {

LuxMeterSimulator::LuxMeterSimulator(double lux)
    : SimulatedDevice("LUX METER", {{UUID(SERVICE_UUID), {UUID(CHARACTERISTIC_UUID)}}}), lux_(lux) {}

std::string LuxMeterSimulator::reply(double lux) {
    return "MEAS [" + foundation::describe(lux) + ",lx]\r\nRANGE [AUTO,OK]\r\n";
}

void LuxMeterSimulator::send(const std::string& bytes) {
    const UUID characteristic(CHARACTERISTIC_UUID);
    // For 500 lx the reply is 34 bytes, so with chunk size 20 it goes out as bytes 0–19 and then
    // bytes 20–33.
    for (std::size_t start = 0; start < bytes.size(); start += chunkSize_) {
        const auto end = std::min(bytes.size(), start + chunkSize_);
        notify(characteristic, Data(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(end)));
    }
}

std::optional<Error> LuxMeterSimulator::didReceiveWrite(const UUID& characteristic, const Data& bytes) {
    const std::string query(QUERY);
    if (characteristic != UUID(CHARACTERISTIC_UUID)) return Error{3, "Writing is not permitted."};
    if (std::string(bytes.begin(), bytes.end()) != query) return std::nullopt;
    // Counted before the responding check, so a silent meter still records each query.
    ++queries_;
    if (!responding_) return std::nullopt;
    // The reading is the one at the end of the measuring time.
    foundation::DispatchQueue::main().asyncAfter(replyDelay_, [weak = foundation::weakFrom(this)] {
        // The task holds the meter weakly, so a meter destroyed before the delay ends sends
        // nothing.
        if (auto self = weak.lock()) self->send(reply(self->lux_));
    });
    return std::nullopt;
}

}  // namespace bluetooth
