/*
 * Builds the guide web view screen and the language picker screen in code, connects each view to
 * the controller's named outlet, and points each button at the controller's handler. It then
 * registers both builders with the storyboard registry under their storyboard and scene names.
 * Sizes come from the main screen's bounds at build time. Positions that depend on the screen's
 * middle or the safe bottom are set later, in the column's or the root's place callback.
 * Registering also installs a came-online handler that asks the web archive service to refresh the
 * guide cache.
 */
#include "vantelo/guides/GuidesStoryboard.h"

#include <memory>

#include "platform/foundation/WeakFrom.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "vantelo/guides/LanguagePickerViewController.h"
#include "vantelo/guides/ModalWebviewViewController.h"
#include "vantelo/guides/WebArchiveService.h"
#include "vantelo/support/SceneBuilding.h"
#include "vantelo/services/NetworkService.h"

namespace vantelo {
namespace {

using scene::add;
using ui::AutoresizingMask;
using ui::Rect;

// Lets a view stretch with its superview in both directions, so the full-screen children follow
// later size changes.
constexpr unsigned kFill = AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;
// Used as the inset on both sides, so content is W - 2 * kMargin wide; a 320-point screen gives
// 272.
constexpr double kMargin = 24;  // points

// The guide screens centre their texts.
std::shared_ptr<ui::Label> centred(const ui::Font& font, const ui::Color& color, int lines = 0) {
    // A line count of 0 lets the label take as many lines as its text needs; the web view title
    // caps this at 2 and the picker title at 1.
    auto made = scene::text(font, lines, ui::TextAlignment::center);
    made->setTextColor(color);
    return made;
}

std::shared_ptr<ui::View> buildWebviewScreen(ModalWebviewViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    const double H = bounds.height();
    // This handle to the controller is the target that the retry button's action is sent to.
    auto self = foundation::sharedFrom(&screen);
    auto root = std::make_shared<ui::View>(bounds);
    root->setBackgroundColor(ui::Color::whiteColor());
    // Added first, so the offline view, spinner and close button, all added later, lie above the
    // page.
    screen.webView.connect(add(*root, std::make_shared<web::WebView>(), {0, 0, W, H}, kFill));

    // A full-size white cover over the page; the controller hides it when the view loads and shows
    // it when no archive can stand in for the page.
    auto offline = add(*root, std::make_shared<ui::View>(Rect{0, 0, W, H}), {0, 0, W, H}, kFill);
    screen.offlineView.connect(offline);
    offline->setBackgroundColor(ui::Color::whiteColor());
    // The texts take the lines they need and the retry button keeps below them (German wraps to
    // one line more on a 4-inch phone), scrolling where they would not fit.
    auto column = scene::columnScrollView(*offline);
    auto title = screen.noConnectionTitleLabel.connect(
        add(*column, centred(ui::Font("SourceSerifPro-Semibold", 26), ui::Color::blackColor(), 2), {kMargin, 0, W - 2 * kMargin, 72}));
    auto message = screen.noConnectionTextLabel.connect(
        add(*column, centred(ui::Font("NunitoSans-Regular", 16), ui::Color::blackColor()), {kMargin, 0, W - 2 * kMargin, 96}));
    auto retry = screen.retryButton.connect(add(*column, scene::titled(), {kMargin, 0, W - 2 * kMargin, 52}));
    column->flowing = {title, message, retry};
    // Around the screen's middle.
    column->place = [title, message, retry](ui::View& view) {
        const double middle = scene::screenMiddle(view);
        scene::setTop(*title, middle - 140);
        scene::setTop(*message, middle - 60);
        scene::setTop(*retry, middle + 60);
    };
    // The fill comes from the named colour asset and the corners are rounded to 8 points.
    retry->setBackgroundColor(ui::Color::named("color-button"));
    retry->layer().setCornerRadius(8);
    retry->addTarget(self, &ModalWebviewViewController::retryButtonTapped, ui::ControlEvents::touchUpInside);

    // A 40-point square centred on the launch-time bounds; with no resizing mask it keeps that
    // frame when the root resizes.
    auto spinner = screen.activityIndicator.connect(
        add(*root, std::make_shared<ui::ActivityIndicatorView>(), {W / 2 - 20, H / 2 - 20, 40, 40}, AutoresizingMask::none));
    // It is hidden whenever it is not animating, so the controller only has to start and stop it.
    spinner->setHidesWhenStopped(true);

    // Added last so it lies above the page and the offline view; it is tinted black to show on the
    // white background.
    scene::closeButton(*root, screen, &ModalWebviewViewController::closeButtonTapped, "closeButton", ui::Color::blackColor());
    return root;
}

std::shared_ptr<ui::View> buildLanguagePicker(LanguagePickerViewController& screen) {
    const Rect bounds = ui::Screen::main().bounds();
    const double W = bounds.width();
    auto self = foundation::sharedFrom(&screen);
    auto root = scene::blackRoot();
    screen.titleLabel.connect(add(*root, centred(ui::Font("SourceSerifPro-Semibold", 26), ui::Color::whiteColor(), 1),
                                  {kMargin, 72, W - 2 * kMargin, 40}));
    // Starts at 140, below the title, which ends at 112, and is 216 points high.
    screen.uiPickerView.connect(add(*root, std::make_shared<ui::PickerView>(), {kMargin, 140, W - 2 * kMargin, 216}));
    auto apply = screen.languageSelectionButton.connect(
        scene::bottomButton(*root, {kMargin, 0, W - 2 * kMargin, 52}, scene::ButtonStyle::primary));
    // On every placement, the apply button's top is set 120 points above the safe bottom; a safe
    // bottom of 800 puts it from 680 to 732.
    root->place = [apply](ui::View& view) { scene::setTop(*apply, scene::safeBottom(view) - 120); };
    apply->addTarget(self, &LanguagePickerViewController::languageSelectionButtonTapped, ui::ControlEvents::touchUpInside);
    screen.closeButton.connect(
        scene::closeButton(*root, screen, &LanguagePickerViewController::closeButtonTapped, "closeButton"));
    return root;
}

}  // namespace

void registerGuidesStoryboard() {
    ui::Storyboard::registerScene<ModalWebviewViewController>("Main", "ModalWebviewViewController", &buildWebviewScreen);
    ui::Storyboard::registerScene<LanguagePickerViewController>("Settings", "LanguagePickerViewController",
                                                                &buildLanguagePicker);
    // The lambda captures nothing and looks up the shared archive service each time it runs.
    NetworkService::setCameOnlineHandler([] { WebArchiveService::shared().updateGuidesCacheIfNeeded(); });
}

}  // namespace vantelo
