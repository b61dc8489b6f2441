#include "vantelo/main/ViewControllerExtensions.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/web/SafariViewController.h"
#include "vantelo/main/SpinnerViewController.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/Util.h"

namespace vantelo {

std::function<void()> showSpinner(ui::ViewController& controller) {
    auto spinner = std::make_shared<SpinnerViewController>();
    auto parent = controller.shared_from_this();
    controller.addChild(spinner);
    auto parentView = controller.view();
    spinner->view()->setFrame(parentView->frame());
    parentView->addSubview(spinner->view());
    spinner->didMoveToParent(parent);

    std::weak_ptr<SpinnerViewController> weak = spinner;
    return [weak] {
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
    return Configuration::shared().makerSiteRoot() + Util::sitePath(path) +
           "?utm_source=vantelo&utm_medium=ios&utm_campaign=" + Util::percentEncodeQueryValue(campaign);
}

void openSitePage(ui::ViewController& controller, const std::string& path, const std::string& campaign) {
    web::SafariViewControllerConfiguration configuration;
    configuration.entersReaderIfAvailable = true;
    configuration.barCollapsingEnabled = true;
    auto browser = std::make_shared<web::SafariViewController>(sitePageUrl(path, campaign), configuration);
    browser->setModalPresentationStyle(ui::ModalPresentationStyle::overCurrentContext);
    controller.present(browser, true);
}

void presentOnTopmost(const std::shared_ptr<ui::ViewController>& controller,
                      const std::shared_ptr<ui::ViewController>& root, bool animated,
                      std::function<void()> completion) {
    auto current = root;
    while (current) {
        if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(current);
            navigation && navigation->visibleViewController()) {
            current = navigation->visibleViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(current);
                   tabs && tabs->selectedViewController()) {
            current = tabs->selectedViewController();
        } else if (auto presented = current->presentedViewController()) {
            current = presented;
        } else {
            break;
        }
    }
    if (current) current->present(controller, animated, std::move(completion));
}

}  // namespace vantelo
