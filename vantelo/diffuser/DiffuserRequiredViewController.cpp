/*
 * Shows the notice that a diffuser is needed; measuring is paused while it is visible and resumed
 * through the main-screen delegate on the way out. Learn More opens a web guide, and Get Diffuser
 * opens the get-diffuser screen with this one as its dismiss delegate, so finishing there closes
 * this notice too.
 */
#include "vantelo/diffuser/DiffuserRequiredViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/WeakFrom.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Storyboard.h"
#include "vantelo/diffuser/GetDiffuserViewController.h"
#include "vantelo/guides/ModalWebviewViewController.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/MeasuringPause.h"
#include "vantelo/main/ViewControllerExtensions.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/support/ScreenHeights.h"

namespace vantelo {
namespace {

void setSpacedTitle(ui::Button& button, const std::string& key) {
    button.setTitle(foundation::localized(key), ui::ControlState::normal);
    applyLetterSpacing(button);
}

}  // namespace

void DiffuserRequiredViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    headingLabel->setText(foundation::localized("diffuser_required.heading.label"));
    upperParagraphLabel->setText(foundation::localized("diffuser_required.upper_paragraph.label"));
    lowerParagraphLabel->setText(foundation::localized("diffuser_required.lower_paragraph.label"));
    setSpacedTitle(*learnMoreButton, "generic.learn_more.button");
    setSpacedTitle(*getDiffuserButton, "diffuser_required.get_diffuser.button");
    // Below the roomy screen height, the picture's bottom constraint gets the negative
    // short-screen constant, which lifts the picture.
    if (!screenIsAtLeast(kRoomyScreenHeight)) {
        imageConstraintBottom->setConstant(SHORT_SCREEN_IMAGE_BOTTOM);
    }
    AnalyticsService::shared().track(AnalyticsService::EVENT_DIFFUSER_REQUIRED_DISPLAYED);
}

void DiffuserRequiredViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Paired with viewWillDisappear: each appearance pauses measuring and each disappearance
    // resumes it.
    pauseMeasuring();
}

void DiffuserRequiredViewController::viewWillDisappear(bool animated) {
    // Resumes before the base-class call, passing the main-screen delegate, which stays empty
    // unless the main screen set it.
    resumeMeasuring(*this, mainViewDelegate);
    ui::ViewController::viewWillDisappear(animated);
}

void DiffuserRequiredViewController::closeButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    dismiss(true);
}

void DiffuserRequiredViewController::learnMoreButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    auto guide = ui::Storyboard::named("Main")->instantiate<ModalWebviewViewController>("ModalWebviewViewController");
    guide->initialGuide = Guide::DIFFUSER_REQUIRED;
    // The guide opens on the diffuser-required page.
    presentModally(*this, guide);
}

void DiffuserRequiredViewController::getDiffuserButtonTapped(ui::Button&) { openGetDiffuser(); }

void DiffuserRequiredViewController::openGetDiffuser() {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    auto getDiffuser = storyboard()->instantiate<GetDiffuserViewController>("GetDiffuserViewController");
    // The reference is weak, so the child screen does not keep this one alive; its
    // dismissViewController call closes this notice.
    getDiffuser->dismissViewControllerDelegate = std::weak_ptr<DismissViewControllerDelegate>(foundation::weakFrom(this));
    getDiffuser->showPaperOnTop = true;
    presentModally(*this, getDiffuser);
}

// Called by the get-diffuser screen when it finishes, which closes this notice as well.
void DiffuserRequiredViewController::dismissViewController() { dismiss(true); }

}  // namespace vantelo
