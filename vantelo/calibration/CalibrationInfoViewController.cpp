/*
 * Explains why to calibrate, shown over the reference screen. viewDidLoad fills the texts and the
 * sublabel, which names the device through deviceName. The guide button's border colour is set at
 * load and again on each trait change. The close button dismisses this screen and then asks its
 * weakly held owner to dismiss itself, so both close; "got it" dismisses only this one. The guide
 * button presents the common-mistakes guide modally over it.
 */
#include "vantelo/calibration/CalibrationInfoViewController.h"

#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Storyboard.h"
#include "vantelo/guides/ModalWebviewViewController.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/ViewControllerExtensions.h"

namespace vantelo {

std::string CalibrationInfoViewController::deviceName() {
    const auto& catalogue = device::ModelCatalogue::shared();
    const auto& current = catalogue.current();
    // The loop only checks whether the catalogue lists the current model's name. If that name is
    // non-empty and matches any model's name, it is returned; an empty name never matches.
    for (const auto& model : catalogue.all()) {
        if (!current.displayName.empty() && model.displayName == current.displayName) return current.displayName;
    }
    // Reached when the current model's name is empty or not among the listed models.
    return ui::Device::current().model();
}

void CalibrationInfoViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    whyCalibrateHeading->setText(foundation::localized("calibration.info.heading"));
    whyCalibrateInfoText->setText(foundation::localized("calibration.info.text"));
    readGuideButton->setTitle(foundation::localized("calibration.info.read.button"), ui::ControlState::normal);
    applyLetterSpacing(*readGuideButton);
    gotItButton->setTitle(foundation::localized("calibration.info.got_it.button"), ui::ControlState::normal);
    applyLetterSpacing(*gotItButton);
    whyCalibrateSublabel->setText(
        foundation::formatString(foundation::localized("calibration.info.sublabel"), {deviceName()}));
    colourReadGuideBorder();
}

void CalibrationInfoViewController::traitCollectionDidChange(const std::optional<ui::TraitCollection>& previous) {
    ui::ViewController::traitCollectionDidChange(previous);
    // The border colour is set again whenever the traits change, so the named colour is read anew
    // for them.
    colourReadGuideBorder();
}

void CalibrationInfoViewController::colourReadGuideBorder() {
    readGuideButton->layer().setBorderColor(ui::Color::named("color-text-button-secondary"));
}

void CalibrationInfoViewController::closeButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    auto owner = dismissViewControllerDelegate.lock();  // held here: dismissing may release it
    dismiss(true);
    // After this screen is dismissed, the owner closes the reference screen as well. If the owner
    // is already gone, only this screen closes.
    if (owner) owner->dismissViewController();
}

void CalibrationInfoViewController::proceedTouched(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    dismiss(true);
}

void CalibrationInfoViewController::ReadGuideButtonTapped(ui::Button&) {
    auto guide = ui::Storyboard::named("Main")->instantiate<ModalWebviewViewController>("ModalWebviewViewController");
    guide->initialGuide = Guide::COMMON_MISTAKES;
    presentModally(*this, guide);
}

}  // namespace vantelo
