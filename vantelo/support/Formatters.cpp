/*
 * Creates the two shared number formatters lazily. It also builds the current locale identifier
 * from the language of the interface plus the region of the device's region format.
 */
#include "vantelo/support/Formatters.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/UserDefaults.h"
#include "vantelo/support/IcuSupport.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {

std::shared_ptr<NumberFormatter> make(const std::string& locale, int maximumFractionDigits) {
    auto formatter = std::make_shared<NumberFormatter>(locale);
    formatter->setMaximumFractionDigits(maximumFractionDigits);
    return formatter;
}

// The locale is fixed at first use, so a later change of language or region is not seen by this
// formatter.
foundation::SharedInstance<NumberFormatter> numberFormatter([] {
    return make(Formatters::currentLocaleIdentifier(), 4);
});
foundation::SharedInstance<NumberFormatter> deCHFormatter([] { return make("de_CH", 9); });

}  // namespace

NumberFormatter& Formatters::number() { return numberFormatter.get(); }

NumberFormatter& Formatters::deCH() { return deCHFormatter.get(); }

std::string Formatters::currentLocaleIdentifier() {
    std::string identifier = foundation::Bundle::main().preferredLocalization();
    // Converts a tag such as "en-GB" to the underscore form.
    std::replace(identifier.begin(), identifier.end(), '-', '_');
    const auto regionFormat = foundation::UserDefaults::standard().string(SettingsKey::appleLocale);
    // Without an "AppleLocale" setting, the language stands alone: "de" stays "de".
    if (!regionFormat) return identifier;
    // With the language "en" and the region format "de_CH", the region is "CH" and the result is
    // "en_CH".
    const std::string region = icusupport::locale(*regionFormat).getCountry();
    const auto letters = std::count_if(region.begin(), region.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
    const auto digits = std::count_if(region.begin(), region.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    // A region is two letters or three digits (UN M.49); anything else is no region.
    if ((region.size() == 2 && letters == 2) || (region.size() == 3 && digits == 3)) identifier += "_" + region;
    return identifier;
}

}  // namespace vantelo
