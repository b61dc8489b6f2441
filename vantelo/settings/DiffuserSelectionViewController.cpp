/*
 * Runs the diffuser-type screen. Loading fills its labels and buttons with localized text and
 * letter spacing. Each of the two type buttons goes through choose, which does one of three
 * things: it closes the screen unchanged, it applies the type directly through selectDiffuser, or,
 * when a user calibration is in force, it asks first through confirmDiffuserChange. selectDiffuser
 * writes the type to the shared Core, reports it to analytics and closes the screen. Every tap
 * first plays a medium haptic.
 */
#include "vantelo/settings/DiffuserSelectionViewController.h"

#include <cmath>
#include <string>

#include "platform/foundation/WeakFrom.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Layer.h"
#include "vantelo/guides/ModalWebviewViewController.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/ViewControllerExtensions.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/CalibrationHelper.h"

namespace vantelo {

namespace {
// A new generator is made for each tap, so none is kept alive between taps.
void selectionMediumImpact() { ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred(); }
}  // namespace

void DiffuserSelectionViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    headingLabel->setText(foundation::localized("generic.diffuser_type"));
    upperParagraphLabel->setText(foundation::localized("diffuser_type.upper_paragraph.label"));
    lowerParagraphLabel->setText(foundation::localized("diffuser_type.lower_paragraph.label"));
    learnMoreButton->setTitle(foundation::localized("generic.learn_more.button"), ui::ControlState::normal);
    paperDiffuserButton->setTitle(foundation::localized("diffuser_type.paper.button"), ui::ControlState::normal);
    seldrakeDiffuserButton->setTitle(foundation::localized("diffuser_type.accessory.button"), ui::ControlState::normal);
    // The list holds pointers to the outlets. The double dereference goes through the pointer and
    // then through the outlet to reach the button. The loop runs after setTitle, once each button
    // has its localized title.
    for (const auto* button : {&learnMoreButton, &paperDiffuserButton, &seldrakeDiffuserButton}) {
        applyLetterSpacing(**button);
    }
    // The border colour is set here at load and again on every trait change.
    colourPaperButtonBorder();
}

void DiffuserSelectionViewController::traitCollectionDidChange(const std::optional<ui::TraitCollection>& previous) {
    ui::ViewController::traitCollectionDidChange(previous);
    // The named colour is looked up again, so the border follows the current trait collection
    // instead of keeping the colour resolved at load.
    colourPaperButtonBorder();
}

void DiffuserSelectionViewController::colourPaperButtonBorder() {
    paperDiffuserButton->layer().setBorderColor(ui::Color::named("color-text-button-secondary"));
}

void DiffuserSelectionViewController::closeButtonTapped(ui::Button&) {
    selectionMediumImpact();
    dismiss(true);
}

void DiffuserSelectionViewController::learnMoreButtonTapped(ui::Button&) {
    selectionMediumImpact();
    // If the storyboard's scene is not a ModalWebviewViewController, the cast gives null and the
    // tap does nothing beyond the haptic.
    auto guide = std::dynamic_pointer_cast<ModalWebviewViewController>(screenFromStoryboard("Main", "ModalWebviewViewController"));
    if (!guide) return;
    // The guide is chosen before presentation, so the web view opens on the diffuser guide.
    guide->initialGuide = Guide::DIFFUSER_REQUIRED;
    presentModally(*this, guide);
}

void DiffuserSelectionViewController::paperDiffuserButtonTapped(ui::Button&) {
    selectionMediumImpact();
    choose(Diffuser::PAP_80);
}

void DiffuserSelectionViewController::seldrakeDiffuserButtonTapped(ui::Button&) {
    selectionMediumImpact();
    choose(Diffuser::ACCESSORY);
}

void DiffuserSelectionViewController::choose(Diffuser diffuser) {
    auto& core = Core::shared();
    // A NaN factor counts as a calibration in force: better to ask than to lose one silently.
    const double factor = core.userCalibrationFactor();
    // Example: a factor of 1.0 gives calibrated false. A factor of 1.05 or NaN gives true, since
    // NaN == 1.0 is false.
    const bool calibrated = !(factor == 1.0);
    if (calibrated && core.diffuser() == diffuser) {
        // Applying the same type again would switch the user calibration off and forget its
        // factor without a word, and there is no other type to ask about: nothing changes.
        dismiss(true);
        return;
    }
    if (calibrated) {
        confirmDiffuserChange(diffuser);
    } else {
        // With no calibration in force, even the type already in use goes through selectDiffuser
        // again. It is stored again and tracked again.
        selectDiffuser(diffuser);
    }
}

void DiffuserSelectionViewController::selectDiffuser(Diffuser diffuser) {
    auto& core = Core::shared();
    core.setDiffuser(diffuser);
    auto& analytics = AnalyticsService::shared();
    // The event carries the requested type, while the user property reads the type back from Core
    // after setDiffuser, so it records what Core now holds.
    analytics.track(AnalyticsService::EVENT_DIFFUSER_CHANGED,
                    {{AnalyticsService::PARAM_DIFFUSER_TYPE, std::string(caseName(diffuser))}});
    analytics.setUserProperty(AnalyticsService::STATE_DIFFUSER_TYPE, std::string(caseName(core.diffuser())));
    dismiss(true);
}

void DiffuserSelectionViewController::confirmDiffuserChange(Diffuser diffuser) {
    auto alert = ui::AlertController::make(foundation::localized("diffuser_type.alert.title"),
                                           foundation::localized("diffuser_type.alert.message"),
                                           ui::AlertController::Style::alert);
    // The actions capture only a weak reference, so the alert does not keep the screen alive. Once
    // the screen is gone, they do nothing but the haptic.
    std::weak_ptr<DiffuserSelectionViewController> weak =
        foundation::sharedFrom(this);
    const std::string confirmTitle =
        foundation::formatString(foundation::localized("diffuser_type.alert.select"), {localizedName(diffuser)});
    // The button's title names the new type. Confirming applies the type, which also closes the
    // screen, and then resets the user calibration to the factory state. Both steps happen only
    // while the screen still exists.
    alert->addAction(ui::AlertAction::make(confirmTitle, ui::AlertAction::Style::destructive, [weak, diffuser](ui::AlertAction&) {
        selectionMediumImpact();
        auto screen = weak.lock();
        if (!screen) return;
        screen->selectDiffuser(diffuser);
        CalibrationHelper::shared().resetUserCalibrationToFactory();
    }));
    // Cancelling keeps the type and the calibration as they are, and closes the selection screen
    // as well.
    alert->addAction(ui::AlertAction::make(foundation::localized("generic.cancel.button"), ui::AlertAction::Style::cancel,
                                           [weak](ui::AlertAction&) {
                                               selectionMediumImpact();
                                               if (auto screen = weak.lock()) screen->dismiss(true);
                                           }));
    present(alert, true);
}

}  // namespace vantelo
