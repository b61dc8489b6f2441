/*
 * Sends app events, user properties and error reports to a product-analytics client, an analytics
 * SDK and a crash reporter. Each `track` or `setUserProperty` call writes a diagnostic log line
 * first. If `configure` has not yet set `initialized_`, the call is dropped. Otherwise it sends
 * plain JSON to product analytics. When `Util::analyticsAllowed()` holds, it also sends
 * SDK-sanitised names and values. The anonymous helpers turn one `PropertyValue` into three forms:
 * printed log text, plain JSON and SDK text.
 */
#include "vantelo/services/AnalyticsService.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <vector>

#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/CrashReporter.h"
#include "platform/analytics/ProductAnalytics.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/ReviewController.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/DeviceService.h"
#include "vantelo/services/LocaleService.h"
#include "vantelo/services/TouchControlService.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/SettingsKeys.h"
#include "vantelo/support/UserDefaultsAccessors.h"

namespace vantelo {
namespace {

using foundation::PropertyValue;
using Json = nlohmann::ordered_json;

// Maximum length in characters of an event parameter value sent to the SDK, applied by
// `sanitizedValue` after sanitising.
constexpr std::size_t kParameterValueLength = 100;
// Maximum length in characters of an SDK user property value.
constexpr std::size_t kUserPropertyValueLength = 36;
// Passed to product analytics as its flush interval at `configure`.
constexpr double kFlushInterval = 60;  // s

// Decodes one code point from `text` at `i`, advancing `i`; an invalid byte counts as one
// character of its own.
bool nextCodePointIsAscii(std::string_view text, std::size_t& i, char& ascii) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
        ascii = static_cast<char>(byte);
        ++i;
        return true;
    }
    // The lead byte gives the expected sequence length: F0–F7 give 4, E0–FF otherwise give 3,
    // C0–DF give 2, and a stray continuation byte 80–BF gives 1. For example, "é" (C3 A9) gives
    // length 2.
    std::size_t length = byte >= 0xF0 && byte < 0xF8 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    std::size_t consumed = 1;
    while (consumed < length && i + consumed < text.size() &&
           (static_cast<unsigned char>(text[i + consumed]) & 0xC0) == 0x80) {
        ++consumed;
    }
    // A truncated or broken sequence advances by one byte only, so following bytes are decoded
    // afresh. For example, C3 followed by 'a' yields one non-ASCII step and then 'a' kept.
    i += consumed == length ? length : 1;
    return false;
}

// Emits exactly one ASCII character per code point, so the output's byte length equals its
// character count. Example: "Has Diffuser" becomes "Has_Diffuser", and "é" becomes a single "_".
std::string sanitized(std::string_view text, bool allowDash) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char c = 0;
        bool ascii = nextCodePointIsAscii(text, i, c);
        bool keep = ascii && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                              (allowDash && c == '-'));
        out += keep ? c : '_';
    }
    return out;
}

std::string iso8601(const foundation::Date& date) {
    // `floor` drops fractional seconds and rounds pre-1970 times downward, so the text never shows
    // a later second than the date.
    std::time_t seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string decimal(double value) { return foundation::describe(value); }

// A value as the SDK's conversion writes it, before sanitising.
std::string sdkText(const PropertyValue& value) {
    if (auto* text = value.get<std::string>()) return *text;
    if (auto* flag = value.get<bool>()) return *flag ? "1" : "0";
    if (auto* integer = value.get<std::int64_t>()) return std::to_string(*integer);
    if (auto* number = value.get<double>()) return decimal(*number);
    if (auto* date = value.get<foundation::Date>()) return iso8601(*date);
    // Lists are the only values reduced to a single "-"-joined text. The later value sanitising
    // keeps "-", so the separators survive.
    if (auto* list = value.get<foundation::PropertyArray>()) {
        // A list of texts is sorted as it stands; any other list element by element as converted.
        const bool allTexts = std::all_of(list->begin(), list->end(),
                                          [](const PropertyValue& element) { return element.is<std::string>(); });
        std::vector<std::string> elements;
        for (const auto& element : *list) {
            if (allTexts) {
                elements.push_back(*element.get<std::string>());
                continue;
            }
            // Non-text elements go through the same SDK conversion. Numbers stay numbers and are
            // printed here, and everything else arrives as already-sanitised text.
            auto converted = AnalyticsService::sdkParameterValue(element);
            elements.push_back(converted.is_string() ? converted.get<std::string>()
                               : converted.is_number_integer() ? std::to_string(converted.get<std::int64_t>())
                                                               : decimal(converted.get<double>()));
        }
        // Sorting makes the joined text independent of list order. For example, ["b", "a"] gives
        // "a-b".
        std::sort(elements.begin(), elements.end());
        std::string joined;
        for (std::size_t i = 0; i < elements.size(); ++i) joined += (i ? "-" : "") + elements[i];
        return joined;
    }
    // Dictionaries, data and any other kind fall back to the diagnostic printed form.
    return AnalyticsService::printed(value);
}

// Product-analytics form: scalars keep their JSON types, dates become ISO 8601 text, and lists and
// dictionaries recurse. Data and other kinds become their printed text, for example "12 bytes".
Json plainJson(const PropertyValue& value) {
    if (auto* text = value.get<std::string>()) return *text;
    if (auto* flag = value.get<bool>()) return *flag;
    if (auto* integer = value.get<std::int64_t>()) return *integer;
    if (auto* number = value.get<double>()) return *number;
    if (auto* date = value.get<foundation::Date>()) return iso8601(*date);
    if (auto* list = value.get<foundation::PropertyArray>()) {
        Json array = Json::array();
        for (const auto& element : *list) array.push_back(plainJson(element));
        return array;
    }
    if (auto* dictionary = value.get<foundation::PropertyDictionary>()) {
        Json object = Json::object();
        for (const auto& [key, element] : *dictionary) object[key] = plainJson(element);
        return object;
    }
    return AnalyticsService::printed(value);
}

Json plainJson(const AnalyticsProperties& properties) {
    Json object = Json::object();
    for (const auto& [name, value] : properties) object[name] = plainJson(value);
    return object;
}

// Log form in map order, so names are sorted. For example, {a: 1, b: "x"} prints as ["a": 1, "b":
// "x"], and an empty map prints as "[]".
std::string printedProperties(const AnalyticsProperties& properties) {
    std::string text = "[";
    bool first = true;
    for (const auto& [name, value] : properties) {
        text += (first ? "\"" : ", \"") + name + "\": " + AnalyticsService::printed(value);
        first = false;
    }
    return text + "]";
}

// The printed value of a user property in the diagnostic log: texts bare.
std::string printedState(const PropertyValue& value) {
    if (auto* text = value.get<std::string>()) return *text;
    return AnalyticsService::printed(value);
}

// The last path component of a URL, percent escapes decoded; "/" for the root path.
std::string lastPathComponent(const std::string& url) {
    std::string path = url;
    // Query and fragment are cut first, so "…/post?x=1#top" ends in "post".
    if (auto end = path.find_first_of("?#"); end != std::string::npos) path.resize(end);
    if (auto scheme = path.find("://"); scheme != std::string::npos) {
        auto slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path == "/") return path;
    std::string component = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    std::string decoded;
    for (std::size_t i = 0; i < component.size(); ++i) {
        // Only a "%" followed by two hex digits is decoded; a malformed escape such as "%zz" is
        // kept literally.
        if (component[i] == '%' && i + 2 < component.size() && std::isxdigit(static_cast<unsigned char>(component[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(component[i + 2]))) {
            decoded += static_cast<char>(std::stoi(component.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += component[i];
        }
    }
    return decoded;
}

}  // namespace

AnalyticsService& AnalyticsService::shared() { return *sharedPointer(); }

std::shared_ptr<AnalyticsService> AnalyticsService::sharedPointer() {
    static foundation::SharedInstance<AnalyticsService> instance([] { return std::make_shared<AnalyticsService>(); });
    return instance.pointer();
}

// The tokens are read once here. `configure` later picks one of them and never re-reads the
// configuration.
AnalyticsService::AnalyticsService()
    : releaseProjectToken(Configuration::shared().productAnalyticsReleaseToken()),
      developmentProjectToken(Configuration::shared().productAnalyticsDevelopmentToken()) {}

void AnalyticsService::configure() {
    // Nothing is set up until the terms are accepted. A second call after success returns at once,
    // so the SDKs are configured only once.
    if (!foundation::UserDefaults::standard().boolValue(SettingsKey::hasAcceptedTerms) || initialized_) return;

    auto& sdk = analytics::AnalyticsClient::shared();
    sdk.setLogLevel(analytics::LogLevel::error);
    sdk.configure();
    // The same device label serves as the crash reporter's user ID and as the "Support ID" user
    // property.
    const std::string label = DeviceService::deviceLabel();
    analytics::CrashReporter::shared().setUserID(label);

    const std::string vendorIdentifier = DeviceService::identifierForVendor();
    std::string token;
    // Analytics allowed: SDK collection is enabled with the vendor identifier and product
    // analytics uses the release token. Otherwise SDK collection is not enabled here and product
    // analytics uses the development token.
    if (Util::analyticsAllowed()) {
        sdk.setAnalyticsCollectionEnabled(true);
        sdk.setUserID(vendorIdentifier);
        token = releaseProjectToken;
    } else {
        token = developmentProjectToken;
    }

    auto& product = analytics::ProductAnalytics::shared();
    product.initialize(token, true, kFlushInterval);
    product.identify(vendorIdentifier, true);

    // Must be set before the calls below, which would otherwise be dropped as uninitialised.
    initialized_ = true;
    setUserProperty(STATE_SUPPORT_ID, label);
    updateUserProperties();
}

// Pushes every user property again from defaults, the measurement core and the locale service.
// Each one is dropped while the service is not configured.
void AnalyticsService::updateUserProperties() {
    auto& defaults = foundation::UserDefaults::standard();
    Core& core = Core::shared();
    setUserProperty(STATE_APP_OPEN_COUNT, defaults.integer(SettingsKey::appOpenCount));
    setUserProperty(STATE_APP_REFERRAL_COUNT, defaults.integer(SettingsKey::referralCount));
    setUserProperty(STATE_DIFFUSER_DETECTION, core.isDiffuserDetectionEnabled());
    setUserProperty(STATE_DIFFUSER_TYPE, std::string(caseName(core.diffuser())));
    setUserProperty(STATE_INSTALL_SOURCE, "unknown");
    setUserProperty(STATE_INTENSITY_SENSOR, "CAM");
    setUserProperty(STATE_APP_LANGUAGE, LocaleService::shared().appLanguage().key);
    updateDeviceLanguage();
    setUserProperty(STATE_LIGHT_SOURCE, core.activeLightSource().key);
    setUserProperty(STATE_ONBOARDING_COMPLETED, defaults.boolValue(SettingsKey::hasViewedWalkthrough));
}

void AnalyticsService::track(const std::string& event, const AnalyticsProperties& properties) {
    // Read once so the warning in the log line and the decision to send always agree.
    const bool ready = initialized_;
    std::string line = "ANALYTICS";
    if (!ready) line += " ⚠️ Call dropped. Service not initialized yet!";
    line += " -> EVENT: " + event;
    if (!properties.empty()) line += " | PARAMS: " + printedProperties(properties);
    foundation::log(line);
    if (!ready) return;

    // Product analytics receives the raw event and parameter names. The SDK receives sanitised
    // names, for example "Has Diffuser" → "Has_Diffuser", and converted values.
    analytics::ProductAnalytics::shared().track(event, plainJson(properties));
    if (Util::analyticsAllowed()) {
        Json parameters = Json::object();
        for (const auto& [name, value] : properties) parameters[sanitizedName(name)] = sdkParameterValue(value);
        analytics::AnalyticsClient::shared().logEvent(sanitizedName(event), std::move(parameters));
    }
}

void AnalyticsService::updateDeviceLanguage() {
    const std::string& language = LocaleService::shared().deviceLanguage();
    // Keeps the part before the first "-", so "pt-BR" gives "pt". A tag with no dash is kept
    // whole, because `npos` takes the whole string.
    setUserProperty(STATE_DEVICE_LANGUAGE, language.substr(0, language.find('-')));
}

void AnalyticsService::trackAppMovedToBackground(const std::string& lightSourceKey, MeasurementType measurementType,
                                                 std::optional<bool> isDiffused, Diffuser diffuser,
                                                 bool hasCameraPermission) {
    track(EVENT_APP_TO_BACKGROUND,
          {
              {PARAM_MEASUREMENT_TYPE, std::string(caseName(measurementType))},
              {PARAM_HAS_DIFFUSER, isDiffused ? PropertyValue(*isDiffused) : PropertyValue("N/A")},
              {PARAM_CAM_CORE_AVAILABLE, true},
              {PARAM_HAS_CAM_PERMISSIONS, hasCameraPermission},
              {PARAM_DIFFUSER_TYPE, std::string(caseName(diffuser))},
              {PARAM_LIGHT_SOURCE, lightSourceKey},
          });
}

void AnalyticsService::trackArticleDisplayed(const std::string& url, bool offline) {
    track(EVENT_ARTICLE_DISPLAYED, {{PARAM_URL_SLUG, lastPathComponent(url)}, {PARAM_ARTICLE_OFFLINE, offline}});
}

void AnalyticsService::trackSettingsDismissed() {
    auto& defaults = foundation::UserDefaults::standard();
    // Holds the parameter name of each enabled setting. For the SDK, enabled "Advanced Readings"
    // and "Speech Mode" become "Advanced_Readings-Speech_Mode", and no enabled setting gives an
    // empty text.
    foundation::PropertyArray enabled;
    if (defaults.boolValue(SettingsKey::advancedReadings)) enabled.emplace_back(PARAM_ADVANCED_READINGS);
    if (defaults.boolValue(SettingsKey::positionIndicator)) enabled.emplace_back(PARAM_SPIRIT_LEVEL);
    if (defaults.boolValue(SettingsKey::latchingHoldMode)) enabled.emplace_back(PARAM_LATCHING_HOLD_MODE);
    if (defaults.boolValue(SettingsKey::speechMode)) enabled.emplace_back(PARAM_SPEECH_MODE);
    if (TouchControlService::shared().isTouchesDisabled()) enabled.emplace_back(PARAM_DISABLE_TOUCHES);
    track(EVENT_SETTINGS_DISMISSED, {{PARAM_ENABLED_PRO_SETTINGS, std::move(enabled)}});
}

// The event carries only the message, while the detail goes only to the crash log. The
// crash-reporter calls run even before `configure`, when `track` drops the event.
void AnalyticsService::logError(ErrorCode code, const std::string& detail) {
    const std::string text(message(code));
    track(EVENT_ERROR, {{PARAM_MESSAGE, text}});
    auto& crashReporter = analytics::CrashReporter::shared();
    crashReporter.log("❌ Error: " + text + " " + detail);
    crashReporter.record(DOMAIN_ERROR, recordedCode(code));
}

void AnalyticsService::logInfo(InfoCode code) {
    const std::string text(message(code));
    track(EVENT_INFO, {{PARAM_MESSAGE, text}});
    analytics::CrashReporter::shared().log("ℹ️ Info: " + text);
}

void AnalyticsService::logCoreInfo(CoreErrorCode code) {
    const std::string text(message(code));
    track(EVENT_INFO, {{PARAM_MESSAGE, text}});
    // Unlike `logInfo`, the crash-log line has no prefix.
    analytics::CrashReporter::shared().log(text);
}

void AnalyticsService::logCoreError(CoreErrorCode code) {
    const std::string text(message(code));
    track(EVENT_ERROR, {{PARAM_MESSAGE, text}});
    auto& crashReporter = analytics::CrashReporter::shared();
    crashReporter.log(text);
    crashReporter.record(DOMAIN_CORE_ERROR, recordedCode(code));
}

void AnalyticsService::setUserProperty(const std::string& name, const std::string& value) {
    setUserProperty(name, PropertyValue(value), value);
}

void AnalyticsService::setUserProperty(const std::string& name, bool value) {
    // The SDK text of a flag is "1" or "0", matching `sdkText`.
    setUserProperty(name, PropertyValue(value), value ? "1" : "0");
}

void AnalyticsService::setUserProperty(const std::string& name, std::int64_t value) {
    setUserProperty(name, PropertyValue(value), std::to_string(value));
}

void AnalyticsService::setUserProperty(const std::string& name, const PropertyValue& value,
                                       const std::string& sdkValue) {
    const bool ready = initialized_;
    std::string line = "ANALYTICS";
    if (!ready) line += " ⚠️ call dropped. Service not initialized yet!";
    foundation::log(line + " -> STATE: " + name + ": " + printedState(value));
    if (!ready) return;
    analytics::ProductAnalytics::shared().peopleSet(name, plainJson(value));
    if (Util::analyticsAllowed()) {
        // The value is cut to 36 characters after sanitising. The name is sanitised but never cut.
        analytics::AnalyticsClient::shared().setUserProperty(sanitizedValue(sdkValue, kUserPropertyValueLength),
                                                             sanitizedName(name));
    }
}

void AnalyticsService::countAppOpen() {
    auto& defaults = foundation::UserDefaults::standard();
    // Stored before the user property is set, so the property read back from defaults shows the
    // new count.
    const std::int64_t count = UserDefaultsAccessors::incremented(defaults.integer(SettingsKey::appOpenCount));
    defaults.setInteger(SettingsKey::appOpenCount, count);
    setUserProperty(STATE_APP_OPEN_COUNT, defaults.integer(SettingsKey::appOpenCount));
    track(EVENT_APP_OPEN, {{PARAM_APP_OPEN_COUNT, count}});
}

void AnalyticsService::requestReviewIfNeeded() {
    const std::int64_t count = foundation::UserDefaults::standard().integer(SettingsKey::appOpenCount);
    // 0 is a multiple of 99 too, but no launch has been counted then.
    if (count == 4 || count == 28 || (count > 0 && count % 99 == 0)) {
        store::ReviewController::requestReview();
        track(EVENT_REQUEST_REVIEW_CALLED);
    }
}

std::string AnalyticsService::sanitizedName(std::string_view name) { return sanitized(name, false); }

std::string AnalyticsService::sanitizedValue(std::string_view value, std::size_t maxLength) {
    std::string text = sanitized(value, true);
    // The cut after sanitising counts characters, because `sanitized` emits one ASCII byte per
    // code point.
    if (text.size() > maxLength) text.resize(maxLength);
    return text;
}

// Integers and doubles reach the SDK as JSON numbers. Every other kind becomes sanitised text of
// at most 100 characters.
nlohmann::ordered_json AnalyticsService::sdkParameterValue(const PropertyValue& value) {
    if (auto* integer = value.get<std::int64_t>()) return *integer;
    if (auto* number = value.get<double>()) return *number;
    return sanitizedValue(sdkText(value), kParameterValueLength);
}

std::string AnalyticsService::printed(const PropertyValue& value) {
    if (auto* text = value.get<std::string>()) return "\"" + *text + "\"";
    if (auto* flag = value.get<bool>()) return *flag ? "true" : "false";
    if (auto* integer = value.get<std::int64_t>()) return std::to_string(*integer);
    if (auto* number = value.get<double>()) return decimal(*number);
    if (auto* date = value.get<foundation::Date>()) return iso8601(*date);
    if (auto* list = value.get<foundation::PropertyArray>()) {
        std::string text = "[";
        for (std::size_t i = 0; i < list->size(); ++i) text += (i ? ", " : "") + printed((*list)[i]);
        return text + "]";
    }
    if (auto* dictionary = value.get<foundation::PropertyDictionary>()) {
        std::string text = "[";
        bool first = true;
        for (const auto& [key, element] : *dictionary) {
            text += (first ? "\"" : ", \"") + key + "\": " + printed(element);
            first = false;
        }
        // An empty dictionary prints as "[:]" and a non-empty one as ["key": value].
        return text + (first ? ":]" : "]");
    }
    if (auto* data = value.get<foundation::Data>()) return std::to_string(data->size()) + " bytes";
    // Any kind not handled above prints as an empty string.
    return {};
}

}  // namespace vantelo
