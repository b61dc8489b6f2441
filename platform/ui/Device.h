#pragma once
// The device the application runs on: its interface idiom, model text, name, system version,
// vendor identifier, battery and orientation. The idiom follows the device-model catalogue's
// current model (a phone when the model is unknown) unless a test sets it.
#include <optional>
#include <string>

#include "platform/device/Idiom.h"

namespace ui {

enum class UserInterfaceIdiom { phone, pad, unspecified };
enum class DeviceOrientation { unknown, portrait, portraitUpsideDown, landscapeLeft, landscapeRight, faceUp, faceDown };

class Device {
public:
    static constexpr const char* orientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

    static Device& current();

    Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    UserInterfaceIdiom userInterfaceIdiom() const;
    void setUserInterfaceIdiom(std::optional<UserInterfaceIdiom> idiom) { idiom_ = idiom; }
    // "iPhone" or "iPad", after the idiom.
    std::string model() const;
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    std::string systemName() const { return "iOS"; }
    // The process information's: one system version for the emulated phone, everywhere.
    const std::string& systemVersion() const;
    void setSystemVersion(std::string version);
    // The first number of the system version (16 for "16.4.1"); 0 when unreadable.
    int systemMajorVersion() const;
    // An upper-case UUID, random per run unless set; none when the platform has none to give.
    std::optional<std::string> identifierForVendor() const { return identifierForVendor_; }
    void setIdentifierForVendor(std::optional<std::string> identifier) { identifierForVendor_ = std::move(identifier); }

    bool isBatteryMonitoringEnabled() const { return batteryMonitoring_; }
    void setBatteryMonitoringEnabled(bool enabled) { batteryMonitoring_ = enabled; }
    // 0 … 1; −1 while monitoring is off or the level is unknown.
    float batteryLevel() const { return batteryMonitoring_ ? batteryLevel_ : -1.0f; }
    void setBatteryLevel(float level) { batteryLevel_ = level; }

    DeviceOrientation orientation() const { return orientation_; }
    // Posts orientationDidChangeNotification on the default centre when it changes.
    void setOrientation(DeviceOrientation orientation);

private:
    std::optional<UserInterfaceIdiom> idiom_;
    std::string name_ = "iPhone";
    std::optional<std::string> identifierForVendor_;
    bool batteryMonitoring_ = false;
    float batteryLevel_ = -1.0f;
    DeviceOrientation orientation_ = DeviceOrientation::portrait;
};

}  // namespace ui
