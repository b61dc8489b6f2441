#include "platform/web/SafariViewController.h"

#include <algorithm>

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

namespace {

// The browser's bar along the top of the safe area: Done on the left, the address beside it in as
// many lines as it takes; laid out from the view's own safe area, so that the bar comes below the
// status bar or the sensor housing of a full screen and at the top of a sheet.
class BrowserView final : public ui::View {
public:
    BrowserView(ui::Rect frame, std::shared_ptr<ui::Button> done, std::shared_ptr<ui::Label> address)
        : ui::View(frame), done_(std::move(done)), address_(std::move(address)) {}

    void didMoveToWindow() override {
        ui::View::didMoveToWindow();
        setNeedsLayout();
    }

    void layoutSubviews() override {
        ui::View::layoutSubviews();
        const ui::Rect safe = bounds().inset(safeAreaInsets());
        done_->setFrame({safe.minX(), safe.minY(), kDoneWidth, kBarHeight});
        const double width = std::max(0.0, safe.maxX() - kMargin - (safe.minX() + kDoneWidth + kMargin));
        const double height = std::max(kBarHeight, address_->sizeThatFits({width, 1e6}).height);
        address_->setFrame({safe.minX() + kDoneWidth + kMargin, safe.minY(), width, height});
    }

private:
    static constexpr double kDoneWidth = 80;  // points
    static constexpr double kBarHeight = 44;  // points
    static constexpr double kMargin = 8;      // points beside the address

    std::shared_ptr<ui::Button> done_;
    std::shared_ptr<ui::Label> address_;
};

}  // namespace

void SafariViewController::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    auto doneButton = std::make_shared<ui::Button>();
    doneButton->setTitle("Done", ui::ControlState::normal);
    doneButton->setOutletName("done");
    doneButton->addAction(ui::ControlEvents::touchUpInside, [weak = foundation::weakFrom(this)](ui::Control&) {
        if (auto self = weak.lock()) self->done();
    });
    auto address = std::make_shared<ui::Label>();
    address->setText(url_);
    address->setNumberOfLines(0);
    address->setOutletName("url");
    auto root = std::make_shared<BrowserView>(screen, doneButton, address);
    root->setBackgroundColor(ui::Color::whiteColor());
    root->addSubview(doneButton);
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
