/*
 * Answers who this device is: an installation identifier kept in a file in the data folder, a
 * model number that is always "N/A" here, and a model name taken from the model catalogue.
 * identifierForVendor reads that file on every call, under one mutex. It makes and writes a fresh
 * UUID when the file is missing or holds no valid text, and falls back to "N/A" when nothing can
 * be written. deviceLabel joins the model name and that identifier.
 */
#include "vantelo/services/DeviceService.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>
#include <random>

#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SharedInstance.h"

namespace vantelo {
namespace {

// Returned by identifierForVendor and modelNumber whenever the underlying value is missing.
constexpr const char* kDeviceValueNotAvailable = "N/A";
std::mutex identifierMutex;

// Accepts only 36 characters with '-' at 8, 13, 18 and 23 and upper-case hex digits everywhere
// else; a lower-case UUID fails, so a file holding one gets a fresh identifier.
bool isUuidText(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !(std::isdigit(static_cast<unsigned char>(text[i])) ||
                                      (text[i] >= 'A' && text[i] <= 'F'))) {
            return false;
        }
    }
    return true;
}

// A random (version 4) UUID in upper-case text.
std::string makeUuid() {
    std::random_device entropy;
    std::uint8_t bytes[16];
    // Each random_device draw is cut to its low 8 bits.
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(entropy());
    // Sets the version nibble to 4 here and the variant bits to 10 on the next line, as a
    // version-4 UUID requires.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give 32 hex digits grouped 8-4-4-4-12, the layout
        // isUuidText checks.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

// What the platform's device object would answer: the installation's identifier, made on first
// use; none when it can be neither read nor kept.
std::optional<std::string> installationIdentifier() {
    // Held across the read, the creation and the write, so two first calls on different threads
    // cannot each write a different identifier.
    std::lock_guard lock(identifierMutex);
    auto file = foundation::dataDirectory() / "vendor-identifier";
    if (auto stored = foundation::readFile(file)) {
        std::string text = *stored;
        // Strips all whitespace, including the newline that the write below appends.
        text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }),
                   text.end());
        if (isUuidText(text)) return text;
        foundation::log("DeviceService: " + file.string() + " holds no identifier; making a new one");
    }
    std::string identifier = makeUuid();
    // Nothing is cached in memory: after a failed write the next call tries again and may produce
    // a different identifier.
    if (!foundation::writeFileAtomically(file, identifier + "\n")) {
        foundation::log("DeviceService: cannot keep an identifier in " + file.string());
        return std::nullopt;
    }
    return identifier;
}

// The "ModelNumber" device information; a Linux machine has none to give.
std::optional<std::string> deviceInformation(const std::string& /*key*/) { return std::nullopt; }

}  // namespace

DeviceService& DeviceService::shared() { return *sharedPointer(); }

std::shared_ptr<DeviceService> DeviceService::sharedPointer() {
    static foundation::SharedInstance<DeviceService> instance([] { return std::make_shared<DeviceService>(); });
    return instance.pointer();
}

std::string DeviceService::identifierForVendor() { return installationIdentifier().value_or(kDeviceValueNotAvailable); }

// deviceInformation always answers none, so this is always "N/A".
std::string DeviceService::modelNumber() { return deviceInformation("ModelNumber").value_or(kDeviceValueNotAvailable); }

std::string DeviceService::deviceName() { return device::ModelCatalogue::shared().current().description(); }

std::string DeviceService::deviceLabel() { return deviceName() + " " + identifierForVendor(); }

device::Model DeviceService::currentDevice() { return device::ModelCatalogue::shared().current(); }

}  // namespace vantelo
