/*
 * Builds an alert-style controller with the given title and message and a single default-style
 * action labelled with the localised "ios.generic.ok.button" text; presenting it is left to the
 * caller.
 */
#include "vantelo/services/OkAlert.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/AlertController.h"

namespace vantelo {

std::shared_ptr<ui::AlertController> okAlert(const std::string& title, const std::string& message) {
    auto alert = ui::AlertController::make(title, message, ui::AlertController::Style::alert);
    alert->addAction(ui::AlertAction::make(foundation::localized("ios.generic.ok.button"),
                                           ui::AlertAction::Style::defaultStyle));
    return alert;
}

}  // namespace vantelo
