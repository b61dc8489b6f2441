#include "vantelo/app/FastlaneAppConfiguration.h"

#include <memory>

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ImageResource.h"
#include "vantelo/app/TestCore.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/CoreUserDefaultsMock.h"
#include "vantelo/measure/MeasurementType.h"
#include "vantelo/support/IlluminanceUnit.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

// The exposure the still frame was "taken" with.
constexpr double kAperture = 2.2;         // f-number
constexpr double kFocalLength = 2.3;      // mm
constexpr double kTargetOffset = 0;       // EV
constexpr double kIso = 23;
constexpr double kExposureTime = 0.001;   // s

}  // namespace

void FastlaneAppConfiguration::configure() {
    // These go into the real store: the screens read them from there.
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setInteger(SettingsKey::illuminanceUnit, rawValue(IlluminanceUnit::LUX));
    defaults.setBool(SettingsKey::hasAcceptedTerms, true);
    defaults.setBool(SettingsKey::hasViewedWalkthrough, true);
    defaults.setInteger(SettingsKey::currentPropertyIndex, rawValue(MeasurementType::PPFD));
    defaults.setBool(SettingsKey::developerMode, false);
    defaults.setBool(SettingsKey::hasSeenGuides, true);
    defaults.setInteger(SettingsKey::appOpenCount, 7);
    defaults.setInteger(SettingsKey::openCountSinceOnboarding, 3);

    auto mock = std::make_shared<CoreUserDefaultsMock>();

    // Exactly one timer may drive the shared engine: the old engine stops ticking before the new
    // one starts. The replaced engine is then released (its destructor invalidates the timer
    // again, harmlessly); nothing else keeps it, since every user reads Core::shared() anew.
    if (auto& ticker = Core::shared().coreTicker) ticker->invalidate();
    Core::replaceShared(std::make_shared<TestCore>(mock, "default"));

    auto image = ui::requiredImage(imageName);
    Core::shared().process(std::move(image), kAperture, kFocalLength, kTargetOffset, kIso, kExposureTime);
}

}  // namespace vantelo
