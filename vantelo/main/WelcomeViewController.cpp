/*
 * Builds the terms screen's text from localized strings, opens the terms page of the site when the
 * link is tapped, and handles acceptance. Accepting stores the flag first, then starts the
 * dismissal, then configures analytics, so analytics starts only once the user has accepted.
 */
#include "vantelo/main/WelcomeViewController.h"

#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Layer.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/ViewControllerExtensions.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/LocalizedUrlUtil.h"
#include "vantelo/support/SettingsKeys.h"

namespace vantelo {

void WelcomeViewController::outletsConnected() {
    termsAndConditionsButton->layer().setBorderColor(ui::Color::whiteColor());
}

void WelcomeViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    titleLabel->setText(foundation::localized("accept_terms.title"));
    // The localized first paragraph is a format string with one argument, the platform name "iOS".
    firstParagraphLabel->setText(
        foundation::formatString(foundation::localized("accept_terms.first_paragraph.label"), {std::string("iOS")}));
    secondParagraphLabel->setText(foundation::localized("accept_terms.second_paragraph.label"));
    thirdParagraphLabel->setText(foundation::localized("accept_terms.third_paragraph.label"));
    termsAndConditionsButton->setTitle(foundation::localized("accept_terms.terms.button"), ui::ControlState::normal);
    applyLetterSpacing(*termsAndConditionsButton);
    acceptAndContinueButton->setTitle(foundation::localized("accept_terms.accept.button"), ui::ControlState::normal);
    applyLetterSpacing(*acceptAndContinueButton);
}

void WelcomeViewController::termsAndConditionsTapped(ui::Button&) {
    // A new generator is made for each tap and gives a medium impact before any other effect of
    // the tap.
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    // The path is the localized form of "terms". "accept-terms-screen" becomes the campaign value
    // in the page's query, which marks this screen as the source of the visit.
    openSitePage(*this, LocalizedUrlUtil::localizedPath("terms"), "accept-terms-screen");
}

void WelcomeViewController::acceptTermsTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    // Stored before the dismissal starts: the main screen reappears during the dismissal and must
    // find the terms accepted, whenever the dismissal ends.
    foundation::UserDefaults::standard().setBool(SettingsKey::hasAcceptedTerms, true);
    dismiss(true);
    // Analytics is configured only here, after acceptance, so it never starts before the terms are
    // accepted.
    AnalyticsService::shared().configure();
}

}  // namespace vantelo
