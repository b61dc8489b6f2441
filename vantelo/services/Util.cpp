/*
 * Builds the texts the application sends outward: version and OS strings, relative dates, the
 * support footer and links into the maker's and brand's sites. Site links join a configured root,
 * a path made safe by sitePath and query values encoded by the byte-wise percentEncode. openSite
 * puts these together with the footer in Base64 and passes the result to openUrl.
 */
#include "vantelo/services/Util.h"

#include <unicode/brkiter.h>
#include <unicode/calendar.h>
#include <unicode/reldatefmt.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessInfo.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/DataCollectionService.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/services/SystemBrowser.h"
#include "vantelo/support/Formatters.h"
#include "vantelo/support/IcuSupport.h"

namespace vantelo {
namespace {

// Upper-case digits, so the byte 0xC3 becomes "%C3".
constexpr const char* hexDigits = "0123456789ABCDEF";

template <typename Keep>
std::string percentEncode(const std::string& text, Keep keep) {
    std::string encoded;
    for (unsigned char c : text) {
        if (keep(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hexDigits[c >> 4];
            encoded += hexDigits[c & 0x0f];
        }
    }
    return encoded;
}

// The < 0x80 test keeps the bytes of UTF-8 sequences out even where the current locale's isalnum
// would accept them.
bool isAsciiAlphanumeric(unsigned char c) { return c < 0x80 && std::isalnum(c); }

bool isUnreserved(unsigned char c) { return isAsciiAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// RFC 3986 path characters: unreserved, sub-delimiters, ":", "@" and "/".
bool isPathCharacter(unsigned char c) {
    static const std::string others = "!$&'()*+,;=:@/";
    return isUnreserved(c) || others.find(static_cast<char>(c)) != std::string::npos;
}

}  // namespace

std::string Util::appVersion() { return Configuration::shared().appVersion(); }

bool Util::analyticsAllowed() {
    return analyticsAllowed(appVersion(), foundation::ProcessInfo::processInfo().arguments());
}

bool Util::analyticsAllowed(const std::string& version, const std::vector<std::string>& arguments) {
    // An empty version is not a development build; then only the argument list decides.
    if (!version.empty() && version.back() == 'X') return false;
    // The argument must match as a whole, not as a substring.
    return std::find(arguments.begin(), arguments.end(), "automated-screenshots") == arguments.end();
}

std::string Util::prefix(const std::string& text, std::int64_t count) {
    // Zero and negative counts both give the empty text.
    if (count <= 0) return {};
    auto unicode = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator, the whole text is returned rather than a cut that could split a
    // character.
    if (U_FAILURE(status)) return text;
    characters->setText(unicode);
    int32_t end = characters->first();
    // Each next() steps over one grapheme cluster, so "e" plus a combining accent counts as one
    // character and is never split from its mark.
    for (std::int64_t i = 0; i < count; ++i) {
        int32_t next = characters->next();
        // DONE means the text has fewer clusters than count, so it is returned whole.
        if (next == icu::BreakIterator::DONE) return text;
        end = next;
    }
    return icusupport::utf8(unicode.tempSubString(0, end));
}

std::string Util::osVersionText() { return osVersionText(foundation::ProcessInfo::processInfo().operatingSystemVersion()); }

std::string Util::osVersionText(const std::string& release) {
    // Parts that are never read stay 0, so "17.4" yields "17.4.0" and an empty or non-numeric text
    // yields "0.0.0".
    std::int64_t parts[3] = {0, 0, 0};
    std::size_t position = 0;
    for (int i = 0; i < 3; ++i) {
        std::size_t digits = 0;
        std::int64_t value = 0;
        // At most 9 digits per part, so value stays far below the int64 limit. A longer run ends
        // parsing: "1234567890.5" gives "123456789.0.0".
        while (position < release.size() && std::isdigit(static_cast<unsigned char>(release[position])) && digits < 9) {
            value = value * 10 + (release[position] - '0');
            ++position;
            ++digits;
        }
        if (digits == 0) break;
        parts[i] = value;
        // Anything other than a dot ends the parse. This is how "6.1.0-18-amd64" stops at "-" and
        // gives "6.1.0".
        if (position >= release.size() || release[position] != '.') break;
        ++position;
    }
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

std::string Util::relativeDateText(foundation::Date date) {
    auto locale = icusupport::locale(Formatters::currentLocaleIdentifier());
    UErrorCode status = U_ZERO_ERROR;
    // The calendar and the formatter share status, so a failure in either one returns the empty
    // text below.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(locale, status));
    icu::RelativeDateTimeFormatter formatter(locale, status);
    if (U_FAILURE(status)) return {};
    // The largest calendar unit in which the two moments differ, counted whole, as the platform's
    // relative formatter does.
    double reference = foundation::Date::now().timeIntervalSince1970 + 1.0;
    // ICU counts time in milliseconds since the epoch, hence the factor 1000 here and for when.
    calendar->setTime(reference * 1000.0, status);
    // Ordered from largest to smallest, so the first non-zero difference picks the unit.
    const std::pair<UCalendarDateFields, URelativeDateTimeUnit> units[] = {
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},        {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
        {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK}, {UCAL_DATE, UDAT_REL_UNIT_DAY},
        {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR}, {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    };
    double when = date.timeIntervalSince1970 * 1000.0;
    int32_t amount = 0;
    // If every field differs by 0, the result is a zero amount of seconds.
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (auto& [field, relativeUnit] : units) {
        // fieldDifference gives the signed count of whole units from the calendar's time to when,
        // negative for a past date. A date 2 h 10 min ago differs by 0 years, months, weeks and
        // days, and then by -2 hours.
        amount = calendar->fieldDifference(when, field, status);
        if (U_FAILURE(status)) return {};
        if (amount != 0) {
            unit = relativeUnit;
            break;
        }
    }
    icu::UnicodeString text;
    // A negative amount formats as past ("2 hours ago"), a positive one as future.
    formatter.formatNumeric(amount, unit, text, status);
    if (U_FAILURE(status)) return {};
    return icusupport::utf8(text);
}

std::string Util::supportFooter(bool html) {
    // The HTML form is built first and the plain form is derived from it, so both carry the same
    // fields.
    std::string footer = "<br><br><br>---<br>App Version: " + appVersion() + "<br>Device: " + DeviceService::deviceName() +
                         ", iOS " + osVersionText() + "<br>Support-ID: " + DeviceService::identifierForVendor();
    if (html) return footer;
    std::string plain;
    for (std::size_t i = 0; i < footer.size();) {
        // Each "<br>" becomes one line feed, so the three leading breaks become three empty lines.
        // Near the end, compare sees fewer than four characters and never matches.
        if (footer.compare(i, 4, "<br>") == 0) {
            plain += '\n';
            i += 4;
        } else {
            plain += footer[i++];
        }
    }
    return plain;
}

void Util::openSite(const std::string& path, const std::string& campaign, bool flag) {
    // The no-op callback means the diagnostic's result is ignored, and the link opens without
    // waiting for it.
    DataCollectionService::shared().diagnostics("Site from App: " + campaign, [](auto&&...) {});
    // openUrl's result is dropped; an invalid URL is only logged.
    openUrl(siteUrl(path, campaign, flag, base64(supportFooter(false))));
}

std::string Util::sitePath(const std::string& path) {
    // "%" is not a path character, so an already encoded "%20" becomes "%2520". "?" and "#" are
    // encoded too, so the path cannot start a query or fragment: "a b?c" gives "a%20b%3Fc".
    auto encoded = percentEncode(path, isPathCharacter);
    // An empty path becomes "/", and "@host" becomes "/@host", so the path stays under the
    // configured root.
    if (encoded.empty() || encoded.front() != '/') encoded.insert(encoded.begin(), '/');
    return encoded;
}

std::string Util::siteUrl(const std::string& path, const std::string& campaign, bool flag,
                          const std::string& debugText) {
    // campaign and version are encoded as query values, but debugText is appended as it is, so
    // callers must pass text that already fits a query.
    return Configuration::shared().makerSiteRoot() + sitePath(path) +
           "?utm_source=vantelo&utm_medium=ios&utm_campaign=" + percentEncodeQueryValue(campaign) +
           "&version=" + percentEncodeQueryValue(appVersion()) + "&sensor=CAM&p=" + (flag ? "true" : "false") +
           "&debug=" + debugText;
}

std::string Util::brandSiteUrl(const std::string& path, const std::string& campaign, const std::string& suffix,
                               const std::string& languageKey, const std::string& deviceText) {
    // deviceText and suffix go in unencoded; openBrandSite encodes the device name beforehand.
    return Configuration::shared().brandSiteRoot() + sitePath(path) +
           "?utm_source=vantelo&utm_medium=ios&utm_campaign=" + percentEncodeQueryValue(campaign) +
           "&lang=" + percentEncodeQueryValue(languageKey) + "&ref=unknown&device=" + deviceText +
           "&version=" + percentEncodeQueryValue(appVersion()) + suffix;
}

std::string Util::percentEncodeAlphanumerics(const std::string& text) { return percentEncode(text, isAsciiAlphanumeric); }

std::string Util::percentEncodeQueryValue(const std::string& text) { return percentEncode(text, isUnreserved); }

std::string Util::base64(const std::string& bytes) {
    static constexpr const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    // Every 3 bytes, or part of them, give 4 characters, so this reserves the exact length.
    encoded.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Whole 3-byte groups: "Man" packs into 24 bits, read as four 6-bit indices, giving "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        std::uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) |
                          (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        encoded += alphabet[(n >> 18) & 63];
        encoded += alphabet[(n >> 12) & 63];
        encoded += alphabet[(n >> 6) & 63];
        encoded += alphabet[n & 63];
    }
    // rest is 0, 1 or 2.
    std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        encoded += alphabet[(n >> 18) & 63];
        encoded += alphabet[(n >> 12) & 63];
        // One leftover byte gives two characters plus "==" ("M" → "TQ=="); two leftover bytes give
        // three characters plus "=" ("Ma" → "TWE=").
        encoded += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
        encoded += '=';
    }
    return encoded;
}

}  // namespace vantelo
