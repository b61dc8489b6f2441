#include "vantelo/engine/FastlaneAppConfiguration.h"

#include <memory>

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ImageResource.h"
#include "vantelo/engine/Core.h"
#include "vantelo/engine/CoreUserDefaultsMock.h"
#include "vantelo/engine/IlluminanceUnit.h"
#include "vantelo/engine/MeasurementType.h"
#include "vantelo/engine/TestCore.h"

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
    defaults.setInteger("illuminanceUnit", rawValue(IlluminanceUnit::LUX));
    defaults.setBool("hasAcceptedTerms", true);
    defaults.setBool("hasViewedWalkthrough", true);
    defaults.setInteger("currentPropertyIndex", rawValue(MeasurementType::PPFD));
    defaults.setBool("QDbTVTB2wQ", false);
    defaults.setBool("hasSeenGuides", true);
    defaults.setInteger("appOpenCount", 7);
    defaults.setInteger("openCountSinceOnboarding", 3);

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
