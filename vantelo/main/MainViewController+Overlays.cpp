// The main screen's notices, dialogs and overlays: the diffuser button with its tooltip while no
// diffuser is detected, the guides tooltip, the app-open dialogs (the accessory promotion and the
// refer-a-friend invitation), the touch-lock overlay and the camera-access reminder. The
// accessory marker is drawn here too.
#include "vantelo/main/AppOpenDialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageResource.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Touch.h"
#include "vantelo/main/AccessoryPlacementCrosshairsOverlay.h"
#include "vantelo/main/AlertScreenViewController.h"
#include "vantelo/main/DiffuserTooltipView.h"
#include "vantelo/main/LoadFromNib.h"
#include "vantelo/main/MainViewController.h"
#include "vantelo/main/MeasurementContentViewController.h"
#include "vantelo/main/MeasurementPageViewController.h"
#include "vantelo/main/TextTooltipView.h"
#include "vantelo/main/ViewControllerExtensions.h"
#include "vantelo/measure/CameraPosition.h"
#include "vantelo/measure/Core.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/TouchControlService.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/AppState.h"
#include "vantelo/support/SettingsKeys.h"
#include "vantelo/support/UserDefaultsAccessors.h"

namespace vantelo {
namespace {

namespace keys = SettingsKey;

constexpr double kDiffuserTooltipDelay = 1.5;     // s
constexpr double kDiffuserTooltipWidth = 274;     // points
// The shortest notice that still shows its title over its button (DiffuserTooltipView).
constexpr double kDiffuserTooltipMinHeight = 64;  // points
constexpr double kGuidesTooltipGap = 12;          // points right of the info button
constexpr double kGuidesTooltipPadding = 32;      // points around the text
constexpr double kGuidesTooltipHeight = 60;       // points
constexpr double kOverlayTooltipGrowDuration = 0.1;      // s

// A new tooltip grows into place from almost nothing.
void growIn(const std::shared_ptr<TooltipView>& tooltip) {
    tooltip->setTransform(ui::AffineTransform::scale(0.01, 0.01));
    std::weak_ptr<TooltipView> weak = tooltip;
    ui::View::animate(kOverlayTooltipGrowDuration, 0, ui::AnimationOptions::curveEaseOut, [weak] {
        if (auto grown = weak.lock()) grown->setTransform(ui::AffineTransform::identity());
    });
}

}  // namespace

// The app-open dialogs ------------------------------------------------------------------------------

AppOpenDialog::Choice AppOpenDialog::choice(bool alreadyShown, bool walkthroughSeen, Diffuser diffuser,
                                            std::int64_t appOpenCount, std::int64_t referAFriendModulo) {
    if (alreadyShown || !walkthroughSeen) return Choice::none;
    // Never at a count of 0 or below (a count that was never kept or is corrupt).
    if (appOpenCount <= 0) return Choice::none;
    if (diffuser == Diffuser::PAP_80 && appOpenCount % 6 == 0) return Choice::accessoryPromotion;
    if (appOpenCount % usableModulo(referAFriendModulo) == 0) return Choice::referAFriend;
    return Choice::none;
}

std::int64_t AppOpenDialog::usableModulo(std::int64_t stored) { return stored > 0 ? stored : 5; }

std::int64_t AppOpenDialog::nextModulo(std::int64_t modulo) {
    modulo = usableModulo(modulo);
    return modulo <= 19 ? modulo * 2 : modulo;
}

void MainViewController::showAppOpenDialog() {
    // Something already on screen (a notice shown on the same appearance) would refuse the dialog.
    if (presentedViewController()) return;
    auto& defaults = foundation::UserDefaults::standard();
    const bool walkthroughSeen = defaults.boolValue(keys::hasViewedWalkthrough);
    if (AppState::appOpenDialogShown() || !walkthroughSeen) return;
    const auto choice = AppOpenDialog::choice(false, walkthroughSeen, Core::shared().diffuser(),
                                              defaults.integer(keys::appOpenCount),
                                              UserDefaultsAccessors::referAFriendModulo(defaults));
    switch (choice) {
        case AppOpenDialog::Choice::accessoryPromotion: showAccessoryPromotion(); break;
        case AppOpenDialog::Choice::referAFriend: showReferAFriendDialog(); break;
        case AppOpenDialog::Choice::none: break;
    }
}

void MainViewController::showAccessoryPromotion() {
    auto alert = std::dynamic_pointer_cast<AlertScreenViewController>(screenFromStoryboard("Main", "AlertScreenViewController"));
    if (!alert) return;
    alert->mainViewDelegate = weakSelf();
    auto weak = weakSelf();
    alert->buttonMethod = [weak](AlertScreenViewController& presenter) {
        if (auto screen = weak.lock()) screen->presentGetDiffuser(presenter);
    };
    alert->setup(foundation::localized("accessory_upsell.title"), foundation::localized("accessory_upsell.upper_paragraph"),
                 foundation::localized("accessory_upsell.lower_paragraph"), ui::requiredImage("diffuser-hero"),
                 foundation::localized("generic.learn_more.button"));
    presentModally(alert);
    // Reported only when it is really on screen.
    if (presentedViewController() == alert) {
        AnalyticsService::shared().track(AnalyticsService::EVENT_ACCESSORY_UPSELL_DISPLAYED);
    }
}

void MainViewController::presentGetDiffuser(ui::ViewController& presenter) {
    vantelo::presentModally(presenter, screenFromStoryboard("Diffuser", "GetDiffuserViewController"));
}

void MainViewController::showReferAFriendDialog() {
    auto& defaults = foundation::UserDefaults::standard();
    const auto modulo = UserDefaultsAccessors::referAFriendModulo(defaults);
    auto alert = std::dynamic_pointer_cast<AlertScreenViewController>(screenFromStoryboard("Main", "AlertScreenViewController"));
    if (!alert) return;
    alert->mainViewDelegate = weakSelf();
    alert->buttonMethod = [](AlertScreenViewController& presenter) {
        if (auto sheet = Util::referAFriend(presenter.actionButton.get(), "refer-a-friend")) presenter.present(sheet, true);
    };
    const std::string lower = foundation::localized("refer_a_friend.first_paragraph.label") + "\n\n" +
                              foundation::localized("refer_a_friend.second_paragraph.label") + "\n\n" +
                              foundation::localized("refer_a_friend.third_paragraph.label");
    alert->setup(foundation::localized("refer_a_friend.title"), "", lower, ui::requiredImage("Vantelo-Icon"),
                 foundation::localized("refer_a_friend.refer.button"));
    presentModally(alert);
    // The invitation moves to the next multiple only once it was really shown.
    if (presentedViewController() == alert && modulo != AppOpenDialog::nextModulo(modulo)) {
        defaults.setInteger(keys::referAFriendModulo, AppOpenDialog::nextModulo(modulo));
    }
}

// The guides tooltip ----------------------------------------------------------------------------------

void MainViewController::showGuidesTooltipIfNeeded() {
    auto& defaults = foundation::UserDefaults::standard();
    if (defaults.integer(keys::openCountSinceOnboarding) <= 1) return;
    if (TouchControlService::shared().isTouchesDisabled()) return;
    if (currentOnboardingStep != OnboardingStep::NOT_ONBOARDING) return;
    if (!isLightSourcesHidden) return;
    if (guidesTooltipView && guidesTooltipView->superview() == view()) return;
    if (measurementInfoView->alpha() != 0) return;
    if (defaults.boolValue(keys::hasSeenGuides)) return;
    showGuidesTooltip();
}

void MainViewController::showGuidesTooltip() {
    infoButtonSprinkle->setHidden(false);
    auto content = loadFromNib<TextTooltipView>();
    if (!content) return;
    content->textLabel->setText(foundation::localized("main.info_button.check_guides.tooltip"));
    const auto info = infoButton->frame();
    // The settings button mirrors the guides button across the screen: the tooltip ends as far
    // before it as it begins after the guides button, its text wrapping where a language needs more.
    const double room = view()->bounds().width() - 2 * (info.maxX() + kGuidesTooltipGap) - kGuidesTooltipPadding;
    const double w = std::min(content->textLabel->intrinsicContentSize().width, room);
    guidesTooltipView = TooltipView::make(
        content, ToolTipPosition::left,
        {info.maxX() + kGuidesTooltipGap, info.minY(), w + kGuidesTooltipPadding, kGuidesTooltipHeight});
    view()->addSubview(guidesTooltipView);
    growIn(guidesTooltipView);
}

void MainViewController::keepGuidesTooltipBesideInfoButton() {
    if (!guidesTooltipView || guidesTooltipView->superview() != view()) return;
    // The guides button moves with the safe area's top; its tooltip keeps level with it.
    const auto info = infoButton->frame();
    const auto size = guidesTooltipView->bounds();
    const ui::Point centre{info.maxX() + kGuidesTooltipGap + size.width() / 2, info.minY() + size.height() / 2};
    if (guidesTooltipView->center() != centre) guidesTooltipView->setCenter(centre);
}

// The diffuser button and its tooltip --------------------------------------------------------------------

bool MainViewController::shouldHideDiffuserTooltip() const {
    return currentMeasurementType == MeasurementType::CCT || !isLightSourcesHidden ||
           currentOnboardingStep != OnboardingStep::NOT_ONBOARDING || Core::shared().isDiffused != false ||
           measurementInfoView->alpha() != 0;
}

void MainViewController::updateDiffuserButton() {
    // The open carousel's middle card lies where the button is: it comes back when the carousel
    // closes.
    diffuserButton->setHidden(Core::shared().isDiffused != false || !isLightSourcesHidden);
    if (shouldHideDiffuserTooltip()) {
        removeDiffuserTooltip();
        return;
    }
    if (diffuserTooltipView && diffuserTooltipView->superview() == view()) return;
    if (pendingShowDiffuserTooltipWorkItem && !pendingShowDiffuserTooltipWorkItem->isCancelled()) return;
    auto weak = weakSelf();
    pendingShowDiffuserTooltipWorkItem = std::make_shared<foundation::DispatchWorkItem>([weak] {
        if (auto screen = weak.lock()) screen->showDiffuserTooltip();
    });
    foundation::DispatchQueue::main().asyncAfter(kDiffuserTooltipDelay, pendingShowDiffuserTooltipWorkItem);
}

void MainViewController::showDiffuserTooltip() {
    if (pendingShowDiffuserTooltipWorkItem) pendingShowDiffuserTooltipWorkItem->cancel();
    if (shouldHideDiffuserTooltip() || (diffuserTooltipView && diffuserTooltipView->superview() == view())) return;
    auto content = loadFromNib<DiffuserTooltipView>();
    if (!content) return;
    content->tooltipViewDelegate = weakSelf();
    const auto centre = diffuserButton->center();
    const double h = diffuserButton->frame().height();
    // The notice ends where the button begins and reaches no higher than the pages' lower slot
    // (the light hours, the advanced readings) ends, on every page, so it leaves the slot's
    // controls uncovered after a swipe too.
    const double buttonTop = centre.y - h / 2;
    const double height = diffuserTooltipHeight(buttonTop - pagesLowerSlotBottom());
    const ui::Rect frame{centre.x - kDiffuserTooltipWidth / 2, buttonTop - height, kDiffuserTooltipWidth, height};
    diffuserTooltipView = TooltipView::make(content, ToolTipPosition::middle, frame);
    view()->addSubview(diffuserTooltipView);
    growIn(diffuserTooltipView);
    // Where the display leaves no room for the indicator above the notice, the indicator gives way
    // while the notice shows; the page's title still names the page.
    const ui::Rect indicator = paginationControl->frame();
    paginationControl->setHidden(frame.minY() < indicator.maxY() && indicator.minY() < frame.maxY());
    // One recogniser for every showing: it stays attached after the tooltip has gone.
    if (!tapOutsideDiffuserTooltipRecognizer) {
        tapOutsideDiffuserTooltipRecognizer = std::make_shared<ui::TapGestureRecognizer>();
        tapOutsideDiffuserTooltipRecognizer->addTarget(weakSelf().lock(), &MainViewController::removeDiffuserTooltip);
        tapOutsideDiffuserTooltipRecognizer->setCancelsTouchesInView(false);
        tapOutsideDiffuserTooltipRecognizer->setDelegate(weakSelf());
        view()->addGestureRecognizer(tapOutsideDiffuserTooltipRecognizer);
    }
}

void MainViewController::removeDiffuserTooltip() {
    if (pendingShowDiffuserTooltipWorkItem) pendingShowDiffuserTooltipWorkItem->cancel();
    if (diffuserTooltipView) diffuserTooltipView->removeFromSuperview();
    paginationControl->setHidden(false);
}

double MainViewController::diffuserTooltipHeight(double roomAbove) {
    return std::clamp(roomAbove, kDiffuserTooltipMinHeight, DIFFUSER_TOOLTIP_HEIGHT);
}

double MainViewController::pagesLowerSlotBottom() {
    const auto& pages = measurementPageViewController ? measurementPageViewController->viewControllers()
                                                      : std::vector<std::shared_ptr<ui::ViewController>>{};
    const auto page = pages.empty() ? nullptr : std::dynamic_pointer_cast<MeasurementContentViewController>(pages.front());
    // Every page has the slot, shown or not, at the same place.
    if (!page || !page->isViewLoaded()) return measurementContainerView->frame().maxY();
    const auto& slot = *page->dliSelectionView;
    return slot.convert(slot.bounds(), view().get()).maxY();
}

bool MainViewController::gestureRecognizerShouldReceive(ui::GestureRecognizer&, const ui::Touch& touch) {
    // The button toggles the tooltip itself, and a tap on the tooltip is for its button.
    if (touch.view() == diffuserButton.get()) return false;
    if (!diffuserTooltipView) return true;
    return !diffuserTooltipView->frame().contains(touch.location(view().get()));
}

void MainViewController::diffuserButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    if (diffuserTooltipView && diffuserTooltipView->superview() == view()) {
        removeDiffuserTooltip();
    } else {
        showDiffuserTooltip();
    }
}

// The accessory marker ------------------------------------------------------------------------------------

void MainViewController::drawAccessoryPlacementIfNeeded() {
    for (const auto& marker : std::vector(crosshairsOverlayView->subviews())) marker->removeFromSuperview();
    const auto builtIn = CameraPosition::defaultFrontCameraPositionOnScreen();
    const auto stored = CameraPosition::storedFrontCameraPosition(*Core::shared().coreUserDefaults);
    if (!builtIn && !stored) return;
    if (Core::shared().diffuser() != Diffuser::ACCESSORY) return;
    if (!foundation::UserDefaults::standard().boolValue(SettingsKey::accessoryPlacementHelpSeen)) return;
    crosshairsOverlayView->addSubview(AccessoryPlacementCrosshairsOverlay::make(
        ui::Color::named("color-orange"), false, true, ui::Screen::main().bounds(), stored ? *stored : *builtIn));
}

// The touch lock ------------------------------------------------------------------------------------------

void MainViewController::handleTouchesDisabled() {
    const bool disabled = TouchControlService::shared().isTouchesDisabled();
    view()->setUserInteractionEnabled(!disabled);
    updateTouchesDisabledOverlay(disabled);
}

void MainViewController::updateTouchesDisabledOverlay(bool disabled) {
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{
             underWaterTopTop.get(), underWaterTopLabel.get(), underWaterTopGradient.get(),
             underWaterBottomGradient.get(), underWaterBottomLabel.get(), underWaterBottomBottom.get()}) {
        part->setHidden(!disabled);
    }
    if (disabled && guidesTooltipView) guidesTooltipView->removeFromSuperview();
}

// The camera-access reminder ------------------------------------------------------------------------------

void MainViewController::showCamAccessReminder() { ui::Application::shared().open(ui::Application::openSettingsURLString); }

}  // namespace vantelo
