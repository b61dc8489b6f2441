#pragma once
// A lab lux meter with a Bluetooth LE interface, simulated: one service with one characteristic.
// The query ":BLE:QMEAS?" CR LF written to the characteristic is answered, after the meter's
// measuring time, by a reply of two lines that each end in CR LF, sent as notifications of at most
// `replyChunkSize` bytes (the radio's packet size):
//
//     MEAS [<illuminance>,lx]      the illuminance in lux, shortest text ("500.0", "1234.5")
//     RANGE [AUTO,OK]
//
// Other writes are acknowledged and otherwise ignored. Main thread only.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/bluetooth/SimulatedDevice.h"

namespace bluetooth {

class LuxMeterSimulator : public SimulatedDevice {
public:
    static constexpr const char* SERVICE_UUID = "275CE3D8-B906-4475-8DD7-76AF0DB742BF";
    static constexpr const char* CHARACTERISTIC_UUID = "78B028CE-AFFD-4967-AB9E-DC336C8C94E7";
    static constexpr const char* QUERY = ":BLE:QMEAS?\r\n";

    explicit LuxMeterSimulator(double lux);

    double lux() const { return lux_; }
    void setLux(double lux) { lux_ = lux; }
    double replyDelay() const { return replyDelay_; }  // s
    void setReplyDelay(double seconds) { replyDelay_ = seconds; }
    void setReplyChunkSize(std::size_t bytes) { chunkSize_ = bytes == 0 ? 1 : bytes; }
    // A meter that stops answering (busy, out of paper) still acknowledges writes.
    void setResponding(bool responding) { responding_ = responding; }
    std::size_t queriesReceived() const { return queries_; }

    // The reply to one query for `lux`.
    static std::string reply(double lux);
    // Sends `bytes` as notifications of the characteristic, cut at the chunk size.
    void send(const std::string& bytes);

    std::optional<Error> didReceiveWrite(const UUID& characteristic, const Data& bytes) override;

private:
    double lux_;
    double replyDelay_ = 0.2;  // s
    std::size_t chunkSize_ = 20;
    bool responding_ = true;
    std::size_t queries_ = 0;
};

}  // namespace bluetooth
