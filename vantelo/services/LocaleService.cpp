#include "vantelo/services/LocaleService.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/UserDefaults.h"
#include "vantelo/services/Languages.h"
#include "vantelo/support/Formatters.h"
#include "vantelo/support/UserDefaultsAccessors.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {
foundation::SharedInstance<LocaleService> instance([] { return std::make_shared<LocaleService>(); });
}

LocaleService& LocaleService::shared() { return instance.get(); }

LocaleService::LocaleService() : appLanguage_(Languages::english()) {
    auto& defaults = foundation::UserDefaults::standard();
    // With the application's override out of the way, the preferred languages are the device's.
    auto override = UserDefaultsAccessors::takeAppleLanguages(defaults);
    auto preferred = defaults.stringArray(SettingsKey::appleLanguages);
    if (preferred && !preferred->empty() && !preferred->front().empty()) {
        deviceLanguage_ = preferred->front();
    } else {
        deviceLanguage_ = "en";
        foundation::log("⚠️ The device names no preferred language; taking \"en\"");
    }
    // The override goes back before anything else reads the preferred languages: the number
    // formatter's first use and the bundle's choice of language both do.
    if (override) defaults.setStringArray(SettingsKey::appleLanguages, *override);
    // The current locale, not the device language: the interface's language with the device's
    // region, the one locale every number of the program is written in.
    Formatters::number().setLocaleIdentifier(Formatters::currentLocaleIdentifier());
    appLanguage_ = Languages::languageForKey(foundation::Bundle::main().preferredLocalization());
}

}  // namespace vantelo
