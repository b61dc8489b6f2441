/*
 * Holds the one shared Device, with a vendor identifier made when it is built and an orientation
 * whose changes are announced on the default notification centre. The system version is stored in
 * the process information rather than here, so a version set through either reads back the same
 * everywhere.
 */
#include "platform/ui/Device.h"

#include <cstdio>
#include <random>

#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/SharedInstance.h"

namespace ui {
namespace {

// Fills the template in place: each x becomes a random hex digit, the y becomes 8 plus 0 to 3 (8,
// 9, A or B), and the fixed 4 and hyphens stay, giving a random version-4 UUID in upper case.
std::string randomUuid() {
    std::random_device source;
    std::uniform_int_distribution<int> digit(0, 15);
    const char* hex = "0123456789ABCDEF";
    std::string uuid = "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx";
    for (char& c : uuid) {
        if (c == 'x') c = hex[digit(source)];
        else if (c == 'y') c = hex[8 + digit(source) % 4];
    }
    return uuid;
}

}  // namespace

Device& Device::current() {
    static foundation::SharedInstance<Device> instance([] { return std::make_shared<Device>(); });
    return instance.get();
}

Device::Device() : identifierForVendor_(randomUuid()) {}

UserInterfaceIdiom Device::userInterfaceIdiom() const {
    if (idiom_) return *idiom_;
    return device::ModelCatalogue::shared().current().idiom == device::Idiom::pad ? UserInterfaceIdiom::pad
                                                                                  : UserInterfaceIdiom::phone;
}

std::string Device::model() const { return userInterfaceIdiom() == UserInterfaceIdiom::pad ? "iPad" : "iPhone"; }

const std::string& Device::systemVersion() const { return foundation::ProcessInfo::processInfo().operatingSystemVersion(); }

void Device::setSystemVersion(std::string version) {
    foundation::ProcessInfo::processInfo().setOperatingSystemVersion(std::move(version));
}

int Device::systemMajorVersion() const {
    int major = 0;
    // sscanf reads only the leading integer: "17.0" gives 17, while an empty or non-numeric
    // version gives 0.
    if (std::sscanf(systemVersion().c_str(), "%d", &major) != 1) return 0;
    return major;
}

void Device::setOrientation(DeviceOrientation orientation) {
    // Setting the same orientation again posts nothing, so observers hear only real changes.
    if (orientation == orientation_) return;
    orientation_ = orientation;
    foundation::NotificationCenter::defaultCenter().post(orientationDidChangeNotification);
}

}  // namespace ui
