// The helpers of Util that work with the interface: links opened outside, the share sheet, the
// screen's brightness and shadows.
#include <algorithm>
#include <cmath>

#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/LocaleService.h"
#include "vantelo/services/SystemBrowser.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {
namespace {
}

// Checks with SystemBrowser's own test, so a rejected text is logged here and never reaches the
// application's opener.
bool Util::openUrl(const std::string& url) {
    if (!SystemBrowser::isValidWebUrl(url)) {
        foundation::log("❌ Not opening \"" + url + "\": not a valid URL");
        return false;
    }
    // True only means the link was handed over; whether a browser actually opened is not reported
    // back.
    ui::Application::shared().open(url);
    return true;
}

void Util::openBrandSite(const std::string& path, const std::string& campaign, const std::string& suffix) {
    // The haptic comes first, even when the link then fails validation.
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    const auto& model = device::ModelCatalogue::shared().current();
    // Models the catalogue does not know fall back to the platform's model text.
    auto device = model.isKnownDevice() ? model.displayName : ui::Device::current().model();
    openUrl(brandSiteUrl(path, campaign, suffix, LocaleService::shared().appLanguage().key,
                         percentEncodeAlphanumerics(device)));
}

std::shared_ptr<ui::ActivityViewController> Util::referAFriend(const std::shared_ptr<ui::View>& sourceView,
                                                               const std::string& source) {
    // Counted as displayed when the sheet is built, before the caller presents it.
    AnalyticsService::shared().track(AnalyticsService::EVENT_APP_REFERRAL_DISPLAYED,
                                     {{AnalyticsService::PARAM_APP_REFERRAL_SOURCE, source}});
    auto text = foundation::localized("alert.refer_to_friend.title") + "\n\n" + Configuration::shared().makerSiteRoot() +
                "/?ref=vantelo-ios";
    auto sheet = std::make_shared<ui::ActivityViewController>(std::vector<std::string>{text});
    sheet->setExcludedActivityTypes({ui::ActivityViewController::airDrop, ui::ActivityViewController::addToReadingList});
    sheet->popoverPresentationController()->setSourceView(sourceView);
    // source is captured by value, so the handler still has it after this call returns. A
    // cancelled sheet reports completed false and changes nothing.
    sheet->setCompletionWithItemsHandler([source](const std::optional<std::string>&, bool completed) {
        if (!completed) return;
        auto& defaults = foundation::UserDefaults::standard();
        // Read, increment, write: a stored 2 becomes 3, which goes both to the defaults and to the
        // user property.
        auto count = defaults.integer(SettingsKey::referralCount) + 1;
        defaults.setInteger(SettingsKey::referralCount, count);
        auto& analytics = AnalyticsService::shared();
        analytics.setUserProperty(AnalyticsService::STATE_APP_REFERRAL_COUNT, count);
        analytics.track(AnalyticsService::EVENT_APP_REFERRAL_SHARED, {{AnalyticsService::PARAM_APP_REFERRAL_SOURCE, source}});
    });
    return sheet;
}

void Util::setBrightnessOnMain(double value) {
    // The isnan test is needed because std::clamp returns NaN unchanged. 1.4 becomes 1 and -0.2
    // becomes 0.
    double brightness = std::isnan(value) ? 1.0 : std::clamp(value, 0.0, 1.0);
    // The value is captured by copy, so the call can return before the screen changes.
    foundation::DispatchQueue::main().async([brightness] { ui::Screen::main().setBrightness(brightness); });
}

void Util::addShadow(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    auto bounds = view->bounds();
    double width = bounds.size.width;
    // A view 100 points high gives a shadow 80 high; one under 20 points gives 0.
    double height = std::max(0.0, bounds.size.height - 20);
    auto& layer = view->layer();
    // For a width of 300, the rectangle starts at x 15 and is 270 wide, leaving 5 % on each side.
    layer.setShadowPath(ui::BezierPath::rect(ui::Rect{{width * 0.05, 0}, {width * 0.9, height}}));
    layer.setShadowColor(ui::Color::blackColor());
    layer.setShadowRadius(9);
    layer.setShadowOffset(ui::Size{0, 20});
    layer.setShadowOpacity(0.2);
}

}  // namespace vantelo
