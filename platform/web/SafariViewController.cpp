#include "platform/web/SafariViewController.h"

#include "platform/foundation/RecentRecords.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace web {
namespace {

struct ShownURLs {
    std::vector<std::string> urls;
};

ShownURLs& shown() {
    static foundation::SharedInstance<ShownURLs> instance([] { return std::make_shared<ShownURLs>(); });
    return instance.get();
}

}  // namespace

SafariViewController::SafariViewController(std::string url, SafariViewControllerConfiguration configuration)
    : url_(std::move(url)), configuration_(configuration) {}

void SafariViewController::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = std::make_shared<ui::View>(screen);
    root->setBackgroundColor(ui::Color::whiteColor());
    auto doneButton = std::make_shared<ui::Button>(ui::Rect{0, 0, 80, 44});
    doneButton->setTitle("Done", ui::ControlState::normal);
    doneButton->setOutletName("done");
    doneButton->addAction(ui::ControlEvents::touchUpInside, [weak = foundation::weakFrom(this)](ui::Control&) {
        if (auto self = weak.lock()) self->done();
    });
    root->addSubview(doneButton);
    auto address = std::make_shared<ui::Label>(ui::Rect{88, 0, screen.width() - 96, 44});
    address->setText(url_);
    address->setOutletName("url");
    root->addSubview(address);
    setView(root);
}

void SafariViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    shown().urls.push_back(url_);
    foundation::keepRecent(shown().urls);
}

void SafariViewController::done() {
    auto self = shared_from_this();
    dismiss(true);
    if (auto d = delegate()) d->safariViewControllerDidFinish(*this);
}

std::vector<std::string> SafariViewController::shownURLs() { return shown().urls; }

}  // namespace web
