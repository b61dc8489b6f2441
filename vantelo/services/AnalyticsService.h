#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/PropertyList.h"
#include "vantelo/measure/CoreAnalyticsService.h"
#include "vantelo/measure/Diffuser.h"
#include "vantelo/measure/MeasurementType.h"
#include "vantelo/support/CoreErrorCode.h"
#include "vantelo/support/ErrorCode.h"
#include "vantelo/support/InfoCode.h"

namespace vantelo {

// Parameters of an event: parameter name → text, number, integer, flag or list of texts.
using AnalyticsProperties = std::map<std::string, foundation::PropertyValue>;

// The one door to the two outside reporting services: the analytics and crash-reporting SDK and
// the product-analytics client. Screens and services report user actions as events, keep the
// user properties current and report errors and information here; nothing is ever thrown.
//
// Before `configure` has run (the terms not yet accepted) events and user properties are
// dropped; crash-report lines and recorded errors always go out. Development builds and
// screenshot mode never touch the SDK's analytics part.
//
// Main thread, except the denied-camera report, which arrives on the permission answer's thread.
class AnalyticsService : public CoreAnalyticsService {
public:
    static AnalyticsService& shared();
    static std::shared_ptr<AnalyticsService> sharedPointer();

    AnalyticsService();
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // Events.
    static constexpr const char* EVENT_APP_OPEN = "App Opened";
    static constexpr const char* EVENT_APP_TO_BACKGROUND = "App Moved To Background";
    static constexpr const char* EVENT_ACCESSORY_UPSELL_DISPLAYED = "Diffuser Accessory Upsell displayed";
    static constexpr const char* EVENT_DIFFUSER_CHANGED = "Diffuser changed";
    static constexpr const char* EVENT_DIFFUSER_DETECTION_DISPLAYED = "Diffuser Detection Screen displayed";
    static constexpr const char* EVENT_DIFFUSER_REQUIRED_DISPLAYED = "Diffuser Required Screen displayed";
    static constexpr const char* EVENT_GET_ACCESSORY_PRESSED = "Get Accessory pressed";
    static constexpr const char* EVENT_GET_DIFFUSER_DISPLAYED = "Get Diffuser Screen displayed";
    static constexpr const char* EVENT_VIEW_DIFFUSER_INSTRUCTIONS_PRESSED = "View Diffuser Instructions pressed";
    static constexpr const char* EVENT_ACCESSORY_PLACEMENT_HELP_DISPLAYED = "Accessory Placement Help displayed";
    static constexpr const char* EVENT_ADJUST_CROSSHAIRS_DISPLAYED = "Adjust Crosshairs displayed";
    static constexpr const char* EVENT_CAMERA_POSITION_SET = "Camera Position set";
    static constexpr const char* EVENT_ARTICLE_DISPLAYED = "Article displayed";
    static constexpr const char* EVENT_PDF_DOWNLOAD = "PDF Download";
    static constexpr const char* EVENT_APP_REFERRAL_DISPLAYED = "App Referral displayed";
    static constexpr const char* EVENT_APP_REFERRAL_SHARED = "App Referral shared";
    static constexpr const char* EVENT_LIGHT_SOURCE_CHANGED = "Light Source changed";
    static constexpr const char* EVENT_LIGHT_SOURCES_DISPLAYED = "Light Sources displayed";
    static constexpr const char* EVENT_ONBOARDING_COMPLETED = "Onboarding viewed";
    static constexpr const char* EVENT_ONBOARDING_DISPLAYED = "Onboarding displayed";
    static constexpr const char* EVENT_ONBOARDING_SKIPPED = "Onboarding skipped";
    static constexpr const char* EVENT_SHOW_ONBOARDING_PRESSED = "Show Onboarding pressed";
    static constexpr const char* EVENT_FEEDBACK_PRESSED = "Feedback pressed";
    static constexpr const char* EVENT_SETTINGS_DISPLAYED = "Settings displayed";
    static constexpr const char* EVENT_SETTINGS_DISMISSED = "Settings dismissed";
    static constexpr const char* EVENT_TRANSLATION_IMPROVEMENT_PRESSED = "Translation Improvement pressed";
    static constexpr const char* EVENT_VISIT_BLOG_PRESSED = "Visit Blog pressed";
    static constexpr const char* EVENT_LANGUAGE_CHANGED = "Language Change";
    static constexpr const char* EVENT_SUPPORT_BUTTON_PRESSED = "Support Button pressed";
    static constexpr const char* EVENT_SHOW_FAQ_PRESSED = "Show Faq pressed";
    static constexpr const char* EVENT_PRO_SUPPORT_PRESSED = "Pro Support pressed";
    static constexpr const char* EVENT_MEASUREMENT_INFO_DISPLAYED = "Measurement Info displayed";
    static constexpr const char* EVENT_REQUEST_REVIEW_CALLED = "Request App Store review called";
    static constexpr const char* EVENT_USER_CALIBRATION_DISPLAYED = "Calibration displayed";
    static constexpr const char* EVENT_USER_CALIBRATION_PERFORMED = "Calibration performed";
    static constexpr const char* EVENT_USER_CALIBRATION_RESET = "Calibration reset performed";
    static constexpr const char* EVENT_INFO = "Info";
    static constexpr const char* EVENT_ERROR = "Error";

    // Parameters.
    static constexpr const char* PARAM_APP_OPEN_COUNT = "appOpenCount";
    static constexpr const char* PARAM_CAM_CORE_AVAILABLE = "Cam Core Available";
    static constexpr const char* PARAM_HAS_CAM_PERMISSIONS = "Has Camera Permissions";
    static constexpr const char* PARAM_MEASUREMENT_TYPE = "Measurement Type";
    static constexpr const char* PARAM_APP_REFERRAL_SOURCE = "Source";
    static constexpr const char* PARAM_DIFFUSER_TYPE = "Diffuser";
    static constexpr const char* PARAM_HAS_DIFFUSER = "Has Diffuser";
    static constexpr const char* PARAM_ARTICLE_OFFLINE = "Offline";
    static constexpr const char* PARAM_DOCUMENT_NAME = "Document Name";
    static constexpr const char* PARAM_URL_SLUG = "Slug";
    static constexpr const char* PARAM_LIGHT_SOURCE = "Light Source";
    static constexpr const char* PARAM_ONBOARDING_SKIP_STEP = "Step";
    static constexpr const char* PARAM_WITH_PRO_TIP = "With Pro Tip";
    static constexpr const char* PARAM_ENABLED_PRO_SETTINGS = "Enabled Pro Settings";
    static constexpr const char* PARAM_ADVANCED_READINGS = "Advanced Readings";
    static constexpr const char* PARAM_SPIRIT_LEVEL = "Spirit Level";
    static constexpr const char* PARAM_LATCHING_HOLD_MODE = "Latching Hold Mode";
    static constexpr const char* PARAM_SPEECH_MODE = "Speech Mode";
    static constexpr const char* PARAM_DISABLE_TOUCHES = "Disable Touches";
    static constexpr const char* PARAM_LANGUAGE = "Language";
    static constexpr const char* PARAM_CALIBRATION_FACTOR = "calibrationFactor";
    static constexpr const char* PARAM_MESSAGE = "Message";

    // User properties.
    static constexpr const char* STATE_SUPPORT_ID = "Support ID";
    static constexpr const char* STATE_APP_OPEN_COUNT = "App Open Count";
    static constexpr const char* STATE_APP_REFERRAL_COUNT = "App Referral Count";
    static constexpr const char* STATE_DIFFUSER_DETECTION = "Diffuser Detection";
    static constexpr const char* STATE_DIFFUSER_TYPE = "Diffuser";
    static constexpr const char* STATE_INSTALL_SOURCE = "Install Source";
    static constexpr const char* STATE_INTENSITY_SENSOR = "Intensity Sensor";
    static constexpr const char* STATE_APP_LANGUAGE = "App Language";
    static constexpr const char* STATE_DEVICE_LANGUAGE = "Device Language";
    static constexpr const char* STATE_LIGHT_SOURCE = "Light Source";
    static constexpr const char* STATE_ONBOARDING_COMPLETED = "Onboarding completed";

    // Error domains.
    static constexpr const char* DOMAIN_ERROR = "vantelo.error";
    static constexpr const char* DOMAIN_CORE_ERROR = "vantelo.core-error";

    // The product-analytics project tokens, from the configuration.
    const std::string releaseProjectToken;
    const std::string developmentProjectToken;

    bool initialized() const { return initialized_; }

    virtual void configure();
    virtual void updateUserProperties();
    virtual void track(const std::string& event, const AnalyticsProperties& properties = {});
    virtual void updateDeviceLanguage();
    virtual void trackAppMovedToBackground(const std::string& lightSourceKey, MeasurementType measurementType,
                                           std::optional<bool> isDiffused, Diffuser diffuser,
                                           bool hasCameraPermission);
    virtual void trackArticleDisplayed(const std::string& url, bool offline);
    virtual void trackSettingsDismissed();
    virtual void logError(ErrorCode code, const std::string& detail);
    virtual void logInfo(InfoCode code);

    void setUserProperty(const std::string& name, const std::string& value);
    void setUserProperty(const std::string& name, const char* value) { setUserProperty(name, std::string(value)); }
    void setUserProperty(const std::string& name, bool value);
    void setUserProperty(const std::string& name, std::int64_t value);
    void setUserProperty(const std::string& name, int value) { setUserProperty(name, std::int64_t{value}); }
    void logCoreInfo(CoreErrorCode code) override;
    void logCoreError(CoreErrorCode code) override;
    void countAppOpen();
    void requestReviewIfNeeded();

    // The SDK's naming rules. Names: every character (code point) outside A-Z, a-z, 0-9 and "_"
    // becomes "_". Values: outside A-Z, a-z, 0-9, "_" and "-", then cut to `maxLength`.
    static std::string sanitizedName(std::string_view name);
    static std::string sanitizedValue(std::string_view value, std::size_t maxLength);
    // A parameter value as the SDK gets it: numbers pass, everything else becomes sanitised text
    // of at most 100 characters (lists sorted and joined by "-", flags "1"/"0", dates ISO 8601).
    static nlohmann::ordered_json sdkParameterValue(const foundation::PropertyValue& value);
    // The printed form of a value in the diagnostic log.
    static std::string printed(const foundation::PropertyValue& value);

private:
    void setUserProperty(const std::string& name, const foundation::PropertyValue& value, const std::string& sdkText);

    std::atomic<bool> initialized_{false};
};

}  // namespace vantelo
