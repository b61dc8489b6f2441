/*
 * Shows a full-page dialog whose texts and picture are stored by setup and copied into the outlets
 * when the view loads, so setup has to run before the view is loaded. Measuring is paused each
 * time the screen is about to appear and handed to resumeMeasuring with mainViewDelegate each time
 * it is about to disappear. The action button runs buttonMethod and the dismiss button closes the
 * screen, each after a medium haptic.
 */
#include "vantelo/main/AlertScreenViewController.h"

#include "platform/ui/ImpactFeedbackGenerator.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/MeasuringPause.h"
#include "vantelo/support/AppState.h"

namespace vantelo {

// Only stores the values; calling it after the view has loaded does not update the labels.
void AlertScreenViewController::setup(std::string title, std::string upperParagraph, std::string lowerParagraph,
                                      std::shared_ptr<const ui::Image> picture, std::string button) {
    titleText = std::move(title);
    upperParagraphText = std::move(upperParagraph);
    lowerParagraphText = std::move(lowerParagraph);
    image = std::move(picture);
    buttonText = std::move(button);
}

void AlertScreenViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    titleLabel->setText(titleText);
    upperParagraphLabel->setText(upperParagraphText);
    lowerParagraphLabel->setText(lowerParagraphText);
    actionButton->setTitle(buttonText, ui::ControlState::normal);
    applyLetterSpacing(*actionButton);
    // Without a picture the image view is hidden instead of left empty.
    if (image) {
        imageView->setImage(image);
    } else {
        imageView->setHidden(true);
    }
    // Set on every load of this screen, whoever presents it.
    AppState::setAppOpenDialogShown(true);
}

void AlertScreenViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    pauseMeasuring();
}

void AlertScreenViewController::viewWillDisappear(bool animated) {
    // Runs before the base call, while the screen is still on its way out.
    resumeMeasuring(*this, mainViewDelegate);
    ui::ViewController::viewWillDisappear(animated);
}

void AlertScreenViewController::actionButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    // Without buttonMethod the tap gives only the haptic.
    if (buttonMethod) buttonMethod(*this);
}

void AlertScreenViewController::dismissButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    dismiss(true);
}

}  // namespace vantelo
