/*
 * Helpers any screen can call: a busy overlay, keyboard dismissal, the campaign-tagged site link
 * and the in-app browser that opens it, and storyboard lookups with modal presentation. The
 * overlay is added as a child screen, and a closure is returned that takes it away again.
 */
#include "vantelo/main/ViewControllerExtensions.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/InterfaceError.h"
#include "platform/ui/Storyboard.h"
#include "vantelo/main/LetterSpacing.h"
#include "platform/web/SafariViewController.h"
#include "vantelo/main/SpinnerViewController.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/Util.h"

namespace vantelo {

std::function<void()> showSpinner(ui::ViewController& controller) {
    auto spinner = std::make_shared<SpinnerViewController>();
    auto parent = controller.shared_from_this();
    // This follows the containment order: addChild, then add the view, then didMoveToParent.
    // Removal below runs the mirror order, starting with willMoveToParent(nullptr).
    controller.addChild(spinner);
    auto parentView = controller.view();
    spinner->view()->setFrame(parentView->frame());
    parentView->addSubview(spinner->view());
    spinner->didMoveToParent(parent);

    // The closure holds only a weak reference, so it does not keep the overlay alive. The parent
    // check turns a second call into a no-op.
    std::weak_ptr<SpinnerViewController> weak = spinner;
    return [weak] {
        // Removal is queued on the main queue, so the closure may be called from any thread.
        foundation::DispatchQueue::main().async([weak] {
            auto overlay = weak.lock();
            if (!overlay || !overlay->parent()) return;  // gone, or removed already
            overlay->willMoveToParent(nullptr);
            overlay->view()->removeFromSuperview();
            overlay->removeFromParent();
        });
    };
}

void dismissKeyboard(ui::ViewController& controller) { controller.view()->endEditing(true); }

std::string sitePageUrl(const std::string& path, const std::string& campaign) {
    // Only the campaign is encoded; the source and the medium are fixed.
    return Configuration::shared().makerSiteRoot() + Util::sitePath(path) +
           "?utm_source=vantelo&utm_medium=ios&utm_campaign=" + Util::percentEncodeQueryValue(campaign);
}

void openSitePage(ui::ViewController& controller, const std::string& path, const std::string& campaign) {
    web::SafariViewControllerConfiguration configuration;
    configuration.entersReaderIfAvailable = true;
    configuration.barCollapsingEnabled = true;
    auto browser = std::make_shared<web::SafariViewController>(sitePageUrl(path, campaign), configuration);
    // The browser is presented over the current context, so the presenting screen stays beneath
    // it.
    browser->setModalPresentationStyle(ui::ModalPresentationStyle::overCurrentContext);
    controller.present(browser, true);
}

std::shared_ptr<ui::ViewController> screenFromStoryboard(const std::string& storyboard, const std::string& identifier) {
    // A missing scene is reported and gives null. presentModally and presentDeveloperScreen then
    // do nothing.
    if (!ui::Storyboard::hasScene(storyboard, identifier)) {
        ui::reportProgrammingError("no scene \"" + identifier + "\" in storyboard \"" + storyboard + "\"");
        return nullptr;
    }
    return ui::Storyboard::named(storyboard)->instantiateViewController(identifier);
}

void presentModally(ui::ViewController& presenter, const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen) return;
    // On short screens the modal covers the whole screen; elsewhere the screen keeps its own
    // presentation style.
    if (isShortScreen()) screen->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
    presenter.present(screen, true);
}

void presentDeveloperScreen(ui::ViewController& presenter) {
    auto developer = screenFromStoryboard("DeveloperMode", "DeveloperModeViewController");
    if (!developer) return;
    // The developer screen is always full screen, whatever the device.
    developer->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
    presenter.present(developer, true);
}

}  // namespace vantelo
