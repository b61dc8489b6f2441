/*
 * A child screen that covers its parent with a translucent black overlay and a centred spinner
 * that is already turning. showSpinner adds it and removes it again.
 */
#include "vantelo/main/SpinnerViewController.h"

#include "platform/ui/Screen.h"

namespace vantelo {

SpinnerViewController::SpinnerViewController()
    : spinner_(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::whiteLarge)) {}

void SpinnerViewController::loadView() {
    auto overlay = std::make_shared<ui::View>(ui::Screen::main().bounds());
    // Black at 70 percent opacity, so the screen beneath stays dimly visible.
    overlay->setBackgroundColor(ui::Color::white(0, 0.7));
    spinner_->setTranslatesAutoresizingMaskIntoConstraints(false);
    overlay->addSubview(spinner_);
    ui::LayoutConstraint::activate({spinner_->centerXAnchor().constraintEqualTo(overlay->centerXAnchor()),
                                    spinner_->centerYAnchor().constraintEqualTo(overlay->centerYAnchor())});
    spinner_->startAnimating();
    setView(overlay);
}

}  // namespace vantelo
