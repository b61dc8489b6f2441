/*
 * Drives the main measuring screen's life cycle. It styles the outlets once they are connected,
 * sets up the screen on load, lays out the top margins and the diffuser spacing, and on each
 * appearance chooses between the welcome screen, the walkthrough and preparing the camera. While
 * the screen is visible it keeps observer tokens in observers_: viewDidAppear adds them and
 * viewWillDisappear invalidates them. Default-centre notifications hop to the main queue and reach
 * member handlers through a weak reference. Each engine update at 25 fps refreshes the camera
 * image, the diffuser button, the position square and the guides tooltip. Buttons present
 * storyboard screens modally, and a posted notification fades in the measurement information
 * overlay, which a tap on its darkened backdrop fades out.
 */
#include "vantelo/main/MainViewController.h"

#include <any>

#include "platform/device/ModelCatalogue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/InterfaceError.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/VisualEffectView.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/CalibrationHelper.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/measure/Core.h"
#include "vantelo/app/FastlaneAppConfiguration.h"
#include "vantelo/services/MotionService.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/services/TouchControlService.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/ViewControllerExtensions.h"
#include "vantelo/support/SceneBuilding.h"
#include "vantelo/support/ScreenHeights.h"
#include "vantelo/support/SettingsKeys.h"
#include "vantelo/main/MeasurementPageViewController.h"
#include "vantelo/main/SettingsDelegates.h"
#include "vantelo/main/OpenedByMainScreen.h"
#include "platform/foundation/WeakFrom.h"
#include "vantelo/main/OverviewGuideScreen.h"

namespace vantelo {
namespace {

namespace keys = SettingsKey;

// Used only on displays with rounded corners, for the camera image and the top corners of the
// touch-lock panel.
constexpr double kRoundedCornerRadius = 42;        // points
constexpr double kShowInformationDuration = 0.2;   // s
constexpr double kHideInformationDuration = 0.1;   // s

// A dark blur under everything else of `view`, which then takes touches (so that nothing behind
// the darkened screen reacts).
void insertBlur(ui::View& view, ui::BlurEffect::Style style, double alpha) {
    // The blur starts at the view's bounds, and the flexible width and height keep it covering the
    // view when it resizes.
    auto blur = std::make_shared<ui::VisualEffectView>(ui::BlurEffect{style}, view.bounds());
    blur->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);
    blur->setAlpha(alpha);
    // Index 0 puts the blur under every existing subview, so labels and buttons stay on top of it.
    view.insertSubview(blur, 0);
    view.setUserInteractionEnabled(true);
}

}  // namespace

// The light source is captured from the engine at construction, and viewDidLoad uses it for the
// menu button's image.
MainViewController::MainViewController() : currentLightSource(Core::shared().activeLightSource()) {}

MainViewController::~MainViewController() = default;

// Observers, delayed work and delegates capture this weak reference, so queued blocks don't keep
// the screen alive. Each block locks it and does nothing once the screen has gone.
std::weak_ptr<MainViewController> MainViewController::weakSelf() {
    return foundation::sharedFrom(this);
}

void MainViewController::outletsConnected() {
    auto& hold = holdLabel->layer();
    hold.setCornerRadius(10);
    hold.setBorderWidth(2);
    hold.setBorderColor(ui::Color::whiteColor());

    // A 36-point radius with a 4-point white border draws the light-source selection ring.
    auto& circle = lightSourceSelectionCircle->layer();
    circle.setCornerRadius(36);
    circle.setBorderWidth(4);
    circle.setBorderColor(ui::Color::whiteColor());

    // The two darkening views get a dark blur at 0.8, and the onboarding panels get a lighter
    // regular blur at 0.95.
    insertBlur(*screenDarkenView, ui::BlurEffect::Style::dark, 0.8);
    insertBlur(*screenDarkenViewMeasurementInfo, ui::BlurEffect::Style::dark, 0.8);
    insertBlur(*onboardingViewTop, ui::BlurEffect::Style::regular, 0.95);
    insertBlur(*onboardingViewBottom, ui::BlurEffect::Style::regular, 0.95);
    carouselOutletsConnected();
}

// Loading ---------------------------------------------------------------------------------------

void MainViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The pagination control's page index is the measurement type's raw value, the same mapping
    // measurementPageChanged uses.
    currentMeasurementType = storedMeasurementType();
    paginationControl->setCurrentPage(rawValue(*currentMeasurementType));

    adjustDiffuserButtonSpacing();

    // The diffuser button starts hidden. updateDiffuserButton, driven by the 25 fps updates,
    // decides later whether it shows.
    diffuserButton->setHidden(true);
    infoButtonSprinkle->setHidden(true);
    holdLabel->setAlpha(0);

    // The developer button shows only while the developerMode default is set.
    developerButton->setHidden(!foundation::UserDefaults::standard().boolValue(keys::developerMode));

    AnalyticsService::shared().requestReviewIfNeeded();

    lightSourceMenuButton->setImage(carouselImage(currentLightSource), ui::ControlState::normal);

    // On rounded displays the three top margins gain roundedCornersExtraMargin. The camera image
    // and the touch-lock panel's two top corners follow the display's curve.
    if (hasRoundedDisplayCorners()) {
        for (auto* margin : {&infoButtonTopMargin, &settingsButtonTopMargin, &holdLabelTopMargin}) {
            (*margin)->setConstant((*margin)->constant() + roundedCornersExtraMargin);
        }
        imageView->layer().setCornerRadius(kRoundedCornerRadius);
        auto& top = underWaterTopTop->layer();
        top.setCornerRadius(kRoundedCornerRadius);
        top.setMaskedCorners(ui::CornerMask::minXMinY | ui::CornerMask::maxXMinY);
    }
    // These are captured after any corner extra is added, so keepTopControlsBelowSafeArea starts
    // from them; until this line runs, that method returns at once.
    topMarginsAtLoad = TopMargins{settingsButtonTopMargin->constant(), holdLabelTopMargin->constant()};

    onboardingSkipButton->setTitle(foundation::localized("onboarding.skip.button"), ui::ControlState::normal);
    applyLetterSpacing(*onboardingSkipButton);
    underWaterTopLabel->setText(foundation::localized("main.touches_disabled_top.label"));
    underWaterBottomLabel->setText(foundation::localized("main.touches_disabled_bottom.label"));
}

void MainViewController::viewWillLayoutSubviews() {
    ui::ViewController::viewWillLayoutSubviews();
    // This runs before the pass, so the new margin constants take effect in the same layout.
    keepTopControlsBelowSafeArea();
}

void MainViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // This runs after the pass has placed the info button, so the tooltip is matched to the
    // button's final frame.
    keepGuidesTooltipBesideInfoButton();
    // The walkthrough's panels end at the parts this pass has just placed: what moves lays out again.
    layOutOnboardingStep();
    view()->layoutIfNeeded();
}

void MainViewController::keepTopControlsBelowSafeArea() {
    if (!topMarginsAtLoad) return;
    // 8 points below the safe area's top, over the margins the display's corners give them; the
    // hold label keeps its distance below the buttons' top.
    const double holdBelowButtons = topMarginsAtLoad->hold - topMarginsAtLoad->buttons;
    const auto keep = [](ui::LayoutConstraint& margin, double wanted) {
        // Only a change lays out again.
        margin.setConstant(wanted);
    };
    // The info and settings buttons share one margin so they stay level.
    const double buttons = scene::belowStatusBar(scene::CloseButton::kBelowStatusBar, *view(), topMarginsAtLoad->buttons);
    keep(*infoButtonTopMargin, buttons);
    keep(*settingsButtonTopMargin, buttons);
    keep(*holdLabelTopMargin,
         scene::belowStatusBar(scene::CloseButton::kBelowStatusBar + holdBelowButtons, *view(), topMarginsAtLoad->hold));
}

// On a phone below kRoomyScreenHeight this gives 32; from kRoomyScreenHeight up to
// kTallScreenHeight it gives 80; from kTallScreenHeight up, and on every iPad, it gives
// DIFFUSER_TOOLTIP_HEIGHT.
double MainViewController::diffuserButtonSpacing(bool isPad, double screenHeight) {
    if (isPad) return DIFFUSER_TOOLTIP_HEIGHT;
    if (screenHeight < kRoomyScreenHeight) return 32;
    // 80 points left the diffuser notice, as tall as the iPad's spacing, lying over the indicator.
    // The phones from the tall height on keep their pages above the iPad's spacing, so the notice
    // lies between the indicator and the button as it does there; below it the pages need the
    // height, and the indicator gives way while the notice shows (showDiffuserTooltip).
    return screenHeight < kTallScreenHeight ? 80 : DIFFUSER_TOOLTIP_HEIGHT;
}

// This is rerun when the app returns to the foreground (appMovedToForeground), reading the idiom
// and the main screen's height again.
void MainViewController::adjustDiffuserButtonSpacing() {
    diffuserButtonSpacingToPagination->setConstant(
        diffuserButtonSpacing(ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::pad,
                              ui::Screen::main().bounds().height()));
}

bool MainViewController::hasRoundedDisplayCorners() {
    // A simulator carries the display name of the model it simulates.
    const auto& model = device::ModelCatalogue::shared().current();
    // A model with no display entry counts as having square corners.
    return model.display && model.display->roundedCorners;
}

// Appearing and disappearing ---------------------------------------------------------------------

void MainViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The marker is redrawn on every appearance, and it is also redrawn when the diffuser type or
    // camera position notifications arrive while the screen is visible.
    drawAccessoryPlacementIfNeeded();
}

void MainViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto& defaults = foundation::UserDefaults::standard();

    // The order matters: unaccepted terms come first, then the unseen walkthrough. Only after both
    // is the camera prepared, and not when launched with the Fastlane argument or while the engine
    // is on hold.
    if (!defaults.boolValue(keys::hasAcceptedTerms)) {
        presentWelcomeScreen();
    } else if (!defaults.boolValue(keys::hasViewedWalkthrough)) {
        showOnboardingStep(OnboardingStep::WHY_FRONTCAM);
    } else if (!foundation::ProcessInfo::processInfo().hasArgument(FastlaneAppConfiguration::launchArgument) &&
               !Core::shared().onHold) {
        CameraService::shared().prepare();
    }

    // Clearing first means an appearance without a disappearance in between doesn't register every
    // observer twice.
    removeObservers();
    observeDefaultCentre(ui::Application::willEnterForegroundNotification, &MainViewController::appMovedToForeground);
    {
        auto weak = weakSelf();
        // Unlike observeDefaultCentre, this observer passes the notification itself into the
        // main-queue block, because the overlay reads its user info.
        observers_.push_back(foundation::NotificationCenter::defaultCenter().addObserver(
            NotificationName::showMeasurementInformation, [weak](const foundation::Notification& notification) {
                foundation::DispatchQueue::main().async([weak, notification] {
                    if (auto screen = weak.lock()) screen->displayMeasurementInformation(notification);
                });
            }));
    }
    observeDefaultCentre(ui::Application::willResignActiveNotification, &MainViewController::appMovedToBackground);
    // A change of either the diffuser type or the camera position redraws the accessory marker.
    observeDefaultCentre(NotificationName::diffuserTypeChanged, &MainViewController::drawAccessoryPlacementIfNeeded);
    observeDefaultCentre(NotificationName::cameraPositionChanged, &MainViewController::drawAccessoryPlacementIfNeeded);
    {
        // The engine posts on the main thread; its token removes the observer from this engine's
        // centre even when another engine has become the shared one meanwhile.
        auto weak = weakSelf();
        // This handler runs directly in the posting call, with no hop to the main queue.
        observers_.push_back(Core::shared().notifications.addObserver(
            NotificationName::coreUpdated25Fps, [weak](const foundation::Notification&) {
                if (auto screen = weak.lock()) screen->coreUpdated25Fps();
            }));
    }

    // One update now shows the current engine image and button state without waiting for the next
    // frame.
    coreUpdated25Fps();

    CalibrationHelper::shared().showImprovedMeasurementNoticeIfNeeded();

    // Motion tracking runs only while the position indicator is on; coreUpdated25Fps toggles the
    // square again on every frame.
    if (defaults.boolValue(keys::positionIndicator)) {
        MotionService::shared().start();
    } else {
        measurementSquareWhite->setHidden(true);
    }

    observeDefaultCentre(NotificationName::touchesDisabled, &MainViewController::handleTouchesDisabled);

    // While touches are locked, interaction is off, the overlay shows, and both the app-open
    // dialog and the pro tip are skipped; handleTouchesDisabled covers later changes.
    if (TouchControlService::shared().isTouchesDisabled()) {
        view()->setUserInteractionEnabled(false);
        updateTouchesDisabledOverlay(true);
    } else {
        showAppOpenDialog();
        // The pro tip is shown only on exactly the second open since onboarding.
        if (defaults.integer(keys::openCountSinceOnboarding) == 2) showOnboardingStep(OnboardingStep::PRO_TIP);
    }

    syncCarouselWithCore();
}

void MainViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // These are the counterparts of viewDidAppear's observers and motion start, so nothing keeps
    // updating a hidden screen.
    removeObservers();
    MotionService::shared().stop();
}

// The handler is a member pointer called through the locked weak reference, so a screen that has
// gone is never called.
void MainViewController::observeDefaultCentre(const std::string& name, void (MainViewController::*handler)()) {
    auto weak = weakSelf();
    observers_.push_back(foundation::NotificationCenter::defaultCenter().addObserver(
        name, [weak, handler](const foundation::Notification&) {
            // Whatever thread posted it, the screen hears it on the main queue.
            foundation::DispatchQueue::main().async([weak, handler] {
                if (auto screen = weak.lock()) ((*screen).*handler)();
            });
        }));
}

void MainViewController::removeObservers() {
    // Invalidating each token unregisters it before the list is emptied.
    for (auto& token : observers_) token.invalidate();
    observers_.clear();
}

void MainViewController::traitCollectionDidChange(const std::optional<ui::TraitCollection>& previous) {
    ui::ViewController::traitCollectionDidChange(previous);
    // A trait change closes the light-source carousel, unless the app is in the background.
    if (ui::Application::shared().applicationState() != ui::ApplicationState::background) hideLightSources();
}

void MainViewController::prepare(const ui::StoryboardSegue& segue, const std::shared_ptr<void>& sender) {
    ui::ViewController::prepare(segue, sender);
    // Only the embedded pager segue stores the page controller; pagesLowerSlotBottom falls back to
    // the container's frame while it is null.
    if (segue.identifier() != embedPagerSegue) return;
    if (auto pager = std::dynamic_pointer_cast<MeasurementPageViewController>(segue.destination())) {
        measurementPageViewController = pager;
    }
}

void MainViewController::appMovedToForeground() {
    // An open carousel is shown again, and the diffuser spacing is recomputed from the current
    // screen height.
    if (!isLightSourcesHidden) showLightSources();
    adjustDiffuserButtonSpacing();
}

void MainViewController::appMovedToBackground() {
    // A pending tap-to-activate item is cancelled so it can't fire while the app is inactive.
    if (showTapToActivateWorkItem) showTapToActivateWorkItem->cancel();
}

// Engine updates --------------------------------------------------------------------------------

void MainViewController::coreUpdated25Fps() {
    imageView->setImage(Core::shared().image);
    // On the CCT page the diffuser button isn't updated; measurementPageChanged has already hidden
    // it and its tooltip.
    if (currentMeasurementType != MeasurementType::CCT) updateDiffuserButton();
    if (foundation::UserDefaults::standard().boolValue(keys::positionIndicator)) {
        measurementSquareWhite->setHidden(false);
        // The white square sits at the measurement square's centre, moved by the offset the motion
        // service gives.
        measurementSquareWhite->setCenter(MotionService::shared().positionOffset(measurementSquare->center()));
    } else {
        measurementSquareWhite->setHidden(true);
    }
    // This check runs every frame; showGuidesTooltipIfNeeded returns early while the tooltip shows
    // or its conditions fail.
    showGuidesTooltipIfNeeded();
}

void MainViewController::measurementPageChanged(MeasurementType type) {
    showOnboardingStep(OnboardingStep::SELECT_LIGHT_SOURCE);
    paginationControl->setCurrentPage(rawValue(type));
    currentMeasurementType = type;
    // The new page's raw value is stored under currentPropertyIndex.
    foundation::UserDefaults::standard().setInteger(SettingsKey::currentPropertyIndex, rawValue(type));
    // Leaving a page for CCT hides the diffuser button and any tooltip at once, without waiting
    // for the next engine update.
    if (type == MeasurementType::CCT) {
        diffuserButton->setHidden(true);
        removeDiffuserTooltip();
    }
}

// Other screens ---------------------------------------------------------------------------------

std::shared_ptr<ui::ViewController> MainViewController::screenFromStoryboard(const std::string& storyboard,
                                                                            const std::string& identifier) {
    return vantelo::screenFromStoryboard(storyboard, identifier);
}

void MainViewController::presentModally(const std::shared_ptr<ui::ViewController>& screen) {
    vantelo::presentModally(*this, screen);
}

void MainViewController::presentWelcomeScreen() {
    auto welcome = screenFromStoryboard("Main", "WelcomeViewController");
    if (!welcome) return;
    // Full screen lets the welcome screen cover the main screen entirely.
    welcome->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
    present(welcome, true);
}

void MainViewController::settingsButtonTapped(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    // Any press the hold button is tracking ends before the settings screen covers it.
    holdButton->cancelTracking();
    auto settings = screenFromStoryboard("Settings", "SettingsViewController");
    // The two delegates are set only when the screen is a SettingsDelegates; the screen is
    // presented either way.
    if (auto delegates = std::dynamic_pointer_cast<SettingsDelegates>(settings)) {
        auto self = weakSelf().lock();
        delegates->onboardingDelegate = self;
        delegates->mainViewDelegate = self;
    }
    presentModally(settings);
}

void MainViewController::infoButtonTapped(ui::Button&) {
    holdButton->cancelTracking();
    // Opening the guide dismisses the guides tooltip and its sprinkle.
    if (guidesTooltipView) guidesTooltipView->removeFromSuperview();
    infoButtonSprinkle->setHidden(true);
    auto guide = screenFromStoryboard("Main", "ModalWebviewViewController");
    if (auto overview = std::dynamic_pointer_cast<OverviewGuideScreen>(guide)) {
        overview->openOverviewFromMainScreen(
            foundation::sharedFrom(this));
    }
    presentModally(guide);
}

void MainViewController::developerButtonTapped(ui::Button&) { presentDeveloperScreen(*this); }

void MainViewController::tooltipPrimaryButtonTapped() {
    holdButton->cancelTracking();
    auto notice = screenFromStoryboard("Diffuser", "DiffuserRequiredViewController");
    if (auto opened = std::dynamic_pointer_cast<OpenedByMainScreen>(notice)) {
        // The diffuser notice holds only a weak reference back to this screen.
        opened->setMainViewDelegate(std::weak_ptr<ReturnedToMainDelegate>(foundation::weakFrom(this)));
    }
    presentModally(notice);
}

// Measurement information overlay ---------------------------------------------------------------

void MainViewController::displayMeasurementInformation(const foundation::Notification& notification) {
    // The overlay hides the guides tooltip and sprinkle so they don't show over the darkened
    // screen.
    if (guidesTooltipView) guidesTooltipView->removeFromSuperview();
    infoButtonSprinkle->setHidden(true);

    // Only texts are shown; anything else leaves the label empty.
    auto text = [&](const std::string& key) -> std::optional<std::string> {
        auto found = notification.userInfo.find(key);
        if (found == notification.userInfo.end()) return std::nullopt;
        if (auto* value = std::any_cast<std::string>(&found->second)) return *value;
        return std::nullopt;
    };
    measurementInfoTitleLabel->setText(text("title"));
    measurementInfoDescriptionLabel->setText(text("text"));

    // The animation captures weak references, so the block doesn't keep either view alive.
    std::weak_ptr<ui::View> info = measurementInfoView.get();
    std::weak_ptr<ui::View> darken = screenDarkenViewMeasurementInfo.get();
    ui::View::animate(kShowInformationDuration, 0, ui::AnimationOptions::none, [info, darken] {
        if (auto view = info.lock()) view->setAlpha(1);
        if (auto view = darken.lock()) view->setAlpha(1);
    });

    // A new recogniser is made each time the overlay shows, and hideMeasurementInformation
    // detaches it from the backdrop.
    tapOutsideMeasurementInfoRecognizer = std::make_shared<ui::TapGestureRecognizer>();
    tapOutsideMeasurementInfoRecognizer->addTarget(weakSelf().lock(), &MainViewController::hideMeasurementInformation);
    screenDarkenViewMeasurementInfo->addGestureRecognizer(tapOutsideMeasurementInfoRecognizer);
}

void MainViewController::hideMeasurementInformation() {
    std::weak_ptr<ui::View> info = measurementInfoView.get();
    std::weak_ptr<ui::View> darken = screenDarkenViewMeasurementInfo.get();
    ui::View::animate(kHideInformationDuration, 0, ui::AnimationOptions::none, [info, darken] {
        if (auto view = info.lock()) view->setAlpha(0);
        if (auto view = darken.lock()) view->setAlpha(0);
    });
    if (tapOutsideMeasurementInfoRecognizer) {
        screenDarkenViewMeasurementInfo->removeGestureRecognizer(*tapOutsideMeasurementInfoRecognizer);
    }
}

}  // namespace vantelo
