#include "vantelo/support/Formatters.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/UserDefaults.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

std::shared_ptr<NumberFormatter> make(const std::string& locale, int maximumFractionDigits) {
    auto formatter = std::make_shared<NumberFormatter>(locale);
    formatter->setMaximumFractionDigits(maximumFractionDigits);
    return formatter;
}

foundation::SharedInstance<NumberFormatter> numberFormatter([] {
    return make(Formatters::currentLocaleIdentifier(), 4);
});
foundation::SharedInstance<NumberFormatter> deCHFormatter([] { return make("de_CH", 9); });

}  // namespace

NumberFormatter& Formatters::number() { return numberFormatter.get(); }

NumberFormatter& Formatters::deCH() { return deCHFormatter.get(); }

std::string Formatters::currentLocaleIdentifier() {
    if (auto locale = foundation::UserDefaults::standard().string(SettingsKey::appleLocale); locale && !locale->empty())
        return *locale;
    return foundation::Bundle::main().preferredLocalization();
}

}  // namespace vantelo
