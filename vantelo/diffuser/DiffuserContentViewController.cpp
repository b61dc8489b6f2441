/*
 * Fills one instruction page's labels from fields set before loading, and picks its picture by
 * page index: index 2 gives "diffuser-step-2".
 */
#include "vantelo/diffuser/DiffuserContentViewController.h"

#include "platform/ui/Image.h"

namespace vantelo {

void DiffuserContentViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    headingLabel->setText(heading);
    subheadingLabel->setText(subheading);
    textLabel->setAttributedText(text);
    contentImageView->setImage(ui::Image::named("diffuser-step-" + std::to_string(index)));
}

}  // namespace vantelo
