#include "vantelo/main/AlertScreenViewController.h"

#include <initializer_list>

#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/MeasuringPause.h"
#include "vantelo/main/SceneBuilding.h"
#include "vantelo/support/AppState.h"

namespace vantelo {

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
    if (image) {
        imageView->setImage(image);
    } else {
        imageView->setHidden(true);
    }
    AppState::setAppOpenDialogShown(true);
    fitTexts();
}

void AlertScreenViewController::fitTexts() {
    auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(titleLabel->superview());
    if (!scroll) return;
    // Each text as tall as it needs, what follows it moved down by as much.
    double pushed = 0;
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{titleLabel.get(), upperParagraphLabel.get(),
                                                                              imageView.get(), lowerParagraphLabel.get()}) {
        auto frame = view->frame();
        frame.origin.y += pushed;
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) {
            const double needed = label->sizeThatFits({frame.width(), 0}).height;
            if (needed > frame.height()) {
                pushed += needed - frame.height();
                frame.size.height = needed;
            }
        }
        view->setFrame(frame);
    }
    scene::fitContent(*scroll, 0);
}

void AlertScreenViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    pauseMeasuring();
}

void AlertScreenViewController::viewWillDisappear(bool animated) {
    resumeMeasuring(*this, mainViewDelegate);
    ui::ViewController::viewWillDisappear(animated);
}

void AlertScreenViewController::actionButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    if (buttonMethod) buttonMethod(*this);
}

void AlertScreenViewController::dismissButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    dismiss(true);
}

}  // namespace vantelo
