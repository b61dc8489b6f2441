/*
 * Builds the support action sheet with three choices: the FAQ site, a support e-mail, and cancel.
 * Each open and each choice is tracked in analytics. Where the sheet is shown as a popover, it is
 * anchored near the bottom of the presenter's view. contactSupport is also used directly, and it
 * writes a mail to the configured support address with a subject made by supportSubject and an
 * empty body.
 */
#include "vantelo/main/Alerts.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "vantelo/main/SendEmail.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/Util.h"

namespace vantelo {

namespace {
// Distance of the popover's anchor above the bottom of the presenter's view.
constexpr double kPopoverBottomOffset = 64;  // points above the presenter's bottom edge
}

void Alerts::showSupportActionSheet(ui::ViewController& presenter, const ui::View& sender, const std::string& topic) {
    // Tracked every time the sheet is opened, before the user chooses anything.
    AnalyticsService::shared().track(AnalyticsService::EVENT_SUPPORT_BUTTON_PRESSED);
    auto sheet = ui::AlertController::make(foundation::localized("settings.pro_support.button"),
                                           foundation::localized("settings.pro_support.action_sheet.message"),
                                           ui::AlertController::Style::actionSheet);
    sheet->addAction(ui::AlertAction::make(foundation::localized("settings.pro_support.action_sheet.faq.button"),
                                           ui::AlertAction::Style::defaultStyle, [](ui::AlertAction&) {
                                               AnalyticsService::shared().track(AnalyticsService::EVENT_SHOW_FAQ_PRESSED);
                                               Util::openSite("/faq/", "pro-support", true);
                                           }));
    // The sheet is gone by the time an action runs; the presenter may be too.
    std::weak_ptr<ui::ViewController> weakPresenter = presenter.shared_from_this();
    sheet->addAction(ui::AlertAction::make(foundation::localized("settings.pro_support.action_sheet.contact.button"),
                                           ui::AlertAction::Style::defaultStyle, [weakPresenter, topic](ui::AlertAction&) {
                                               // The contact action only runs if the presenter
                                               // still exists; if it is gone, the tap does nothing.
                                               if (auto screen = weakPresenter.lock()) contactSupport(*screen, topic);
                                           }));
    // Cancel has no handler; it just closes the sheet.
    sheet->addAction(ui::AlertAction::make(foundation::localized("generic.cancel.button"), ui::AlertAction::Style::cancel));

    // Only present when the sheet is shown as a popover. The anchor keeps the sender's x and size
    // and moves y, so a presenter view 800 points tall gives a y of 736.
    if (auto popover = sheet->popoverPresentationController()) {
        auto view = presenter.view();
        popover->setSourceView(view);
        auto rect = sender.frame();
        rect.origin.y = view->frame().height() - kPopoverBottomOffset;
        popover->setSourceRect(rect);
    }
    presenter.present(sheet, true);
}

std::string Alerts::supportSubject(const std::string& topic) {
    // The localized format is filled with "iOS", then ": " and the topic are appended, so the
    // topic "Calibration" ends the subject with ": Calibration".
    return foundation::formatString(foundation::localized("generic.support_email.subject"), {std::string("iOS")}) + ": " +
           topic;
}

void Alerts::contactSupport(ui::ViewController& presenter, const std::string& topic) {
    AnalyticsService::shared().track(AnalyticsService::EVENT_PRO_SUPPORT_PRESSED);
    // Sends the mail with an empty body.
    sendEmail(presenter, Configuration::shared().supportEmailAddress(), supportSubject(topic), "");
}

}  // namespace vantelo
