#pragma once
// The main measurement screen and the root of the screens: the camera picture, the embedded pager
// of the four measurement pages, the hold button, the light-source carousel, the walkthrough's
// panels, the touch-lock overlay and the measurement-information overlay. Every ordinary screen is
// presented from here or from a screen opened here.
//
// Each time it is shown it takes the launch decision (terms, walkthrough or camera) and registers
// its observers; when it disappears it removes them from the centres they were registered on (the
// engine's centre may belong to an engine that was replaced meanwhile). Notifications of the
// default centre are handled on the main queue, whichever thread posted them; the engine's
// updates arrive on the main thread. Deferred work holds the screen weakly.
//
// The class is spread over files by concern: this one (life cycle, launch, observers, other
// screens, information overlay), +Hold (hold and latching hold), +Carousel (the carousel's seam)
// and +Overlays (the walkthrough's and notices' entry points).
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "vantelo/measure/LightSource.h"
#include "vantelo/measure/MeasurementType.h"
#include "vantelo/main/GradientView.h"
#include "vantelo/main/LightSourceCarouselLayoutDelegate.h"
#include "vantelo/main/LightSourceCollectionViewCellDelegate.h"
#include "vantelo/main/MainViewControllerPaginationDelegate.h"
#include "vantelo/main/OnboardingStep.h"
#include "vantelo/main/ReturnedToMainDelegate.h"
#include "vantelo/main/ShowOnboardingDelegate.h"
#include "vantelo/main/TooltipView.h"
#include "vantelo/main/TooltipViewDelegate.h"

namespace ui {
class GradientLayer;
}

namespace vantelo {

class MeasurementPageViewController;

class MainViewController : public ui::ViewController,
                           public MainViewControllerPaginationDelegate,
                           public ReturnedToMainDelegate,
                           public ShowOnboardingDelegate,
                           public ui::GestureRecognizerDelegate,
                           public TooltipViewDelegate,
                           public ui::CollectionViewDataSource,
                           public ui::ScrollViewDelegate,
                           public LightSourceCarouselLayoutDelegate,
                           public LightSourceCollectionViewCellDelegate {
public:
    // The embed segue of the pager (spelled as the interface file has it).
    static constexpr const char* embedPagerSegue = "embedMeasurementPageViewContoller";
    MainViewController();
    ~MainViewController() override;

    // Life cycle.
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void traitCollectionDidChange(const std::optional<ui::TraitCollection>& previous) override;
    void prepare(const ui::StoryboardSegue& segue, const std::shared_ptr<void>& sender) override;

    // Styling that comes with the interface file's outlets; its builder calls it once connected.
    void outletsConnected();

    // Notification handlers.
    void appMovedToForeground();
    void appMovedToBackground();
    void coreUpdated25Fps();
    void displayMeasurementInformation(const foundation::Notification& notification);
    void hideMeasurementInformation();
    void drawAccessoryPlacementIfNeeded();
    void handleTouchesDisabled();

    // Buttons.
    void settingsButtonTapped(ui::Button& sender);
    void infoButtonTapped(ui::Button& sender);
    void developerButtonTapped(ui::Button& sender);
    void diffuserButtonTapped(ui::Button& sender);
    void lightSourceMenuButtonTapped(ui::Button& sender);
    void onboardingSkipButtonTapped(ui::Button& sender);
    void onboardingActionButtonTapped(ui::Button& sender);

    // The hold button (+Hold).
    void holdButtonTouchedDown(ui::Button& sender);
    void holdButtonTouchedUp();
    void holdButtonTouchExit(ui::Button& sender);
    void holdButtonTouchCancelled(ui::Button& sender);
    void updateHoldState() override;

    // Delegates.
    void measurementPageChanged(MeasurementType type) override;
    void tooltipPrimaryButtonTapped() override;

    // The carousel (+Carousel).
    void syncCarouselWithCore();
    void showLightSources();
    void hideLightSources();
    void activateScrolledLightSource();
    void carouselScrollEnded();
    void scheduleTapToActivateTooltip();
    void showTapToActivateTooltip();
    // The carousel's part of the outlets' styling, and the picture the menu button shows for a
    // light source (none for a key without one).
    void carouselOutletsConnected();
    static std::shared_ptr<const ui::Image> carouselImage(const LightSource& lightSource);

    // The carousel's data source and delegates (+Carousel).
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& collectionView,
                                                        ui::IndexPath indexPath) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void carouselCenteredIndexChanged(int index) override;
    void lightSourceCellTapped(const std::string& key) override;

    // The walkthrough (+Onboarding).
    void showOnboardingStep(OnboardingStep step);
    void finishOnboarding();
    void restartOnboarding() override;
    void hideTapAndHoldOverlay(ui::GestureRecognizer& recognizer);
    void hideOnboardingElements();
    void showProTip();
    std::shared_ptr<ui::GradientLayer> makeWhyFrontCamGradient(ui::View& panel);

    // The notices, dialogs and overlays (+Overlays).
    void showAppOpenDialog();
    void showAccessoryPromotion();
    void showReferAFriendDialog();
    void presentGetDiffuser(ui::ViewController& presenter);
    void showGuidesTooltipIfNeeded();
    void showGuidesTooltip();
    // When the view lays out.
    void keepGuidesTooltipBesideInfoButton();
    void updateDiffuserButton();
    bool shouldHideDiffuserTooltip() const;
    void showDiffuserTooltip();
    void removeDiffuserTooltip();
    bool gestureRecognizerShouldReceive(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;
    void updateTouchesDisabledOverlay(bool disabled);
    void showCamAccessReminder();

    void adjustDiffuserButtonSpacing();
    // The diffuser notice's height where the room below the pages allows it.
    static constexpr double DIFFUSER_TOOLTIP_HEIGHT = 120;  // points
    // The diffuser button's distance below the page indicator on this device.
    static double diffuserButtonSpacing(bool isPad, double screenHeight /* points */);
    // The diffuser notice's height when its bubble may reach up to `roomAbove` points above the
    // diffuser button: its full height, or less where the pages' lower slot would be under it.
    static double diffuserTooltipHeight(double roomAbove /* points */);
    // The bottom of the pages' lower slot in the main view.
    double pagesLowerSlotBottom();
    // Whether the device's display has rounded corners (a simulator counts as the model it
    // simulates).
    static bool hasRoundedDisplayCorners();
    // How far the top buttons and the hold label move down on a display with rounded corners.
    static constexpr double roundedCornersExtraMargin = 44;  // points
    // Keeps the top buttons and the hold label clear of the safe area's top as the view's own
    // insets give it, at every layout.
    void keepTopControlsBelowSafeArea();
    // The walkthrough's heading and top label where no step moves them.
    static constexpr double onboardingHeadingTop = 64;            // points
    static constexpr double onboardingTopLabelFullHeight = 96;   // points
    // The top margins' constants once the screen has loaded, from which the layout moves them
    // down no further than the safe area needs.
    struct TopMargins {
        double buttons = 0;  // the guides and settings buttons
        double hold = 0;     // the hold label
    };
    std::optional<TopMargins> topMarginsAtLoad;

    // Fields, in the order the screen's parts describe them.
    std::shared_ptr<MeasurementPageViewController> measurementPageViewController;
    std::optional<MeasurementType> currentMeasurementType;
    LightSource currentLightSource;
    int scrolledLightSourceIndex = 0;
    bool isLightSourcesHidden = true;
    std::shared_ptr<foundation::DispatchWorkItem> pendingShowDiffuserTooltipWorkItem;
    OnboardingStep currentOnboardingStep = OnboardingStep::NOT_ONBOARDING;
    std::shared_ptr<TooltipView> diffuserTooltipView;
    std::shared_ptr<ui::TapGestureRecognizer> tapOutsideDiffuserTooltipRecognizer;
    std::shared_ptr<ui::TapGestureRecognizer> tapOutsideMeasurementInfoRecognizer;
    std::shared_ptr<TooltipView> tapToActivateTooltipView;
    std::shared_ptr<foundation::DispatchWorkItem> showTapToActivateWorkItem;
    std::shared_ptr<TooltipView> guidesTooltipView;
    std::shared_ptr<ui::ImageView> onboardingImageLeaves;
    std::shared_ptr<ui::ImageView> onboardingImageArm;
    std::shared_ptr<ui::GradientLayer> whyFrontCamGradient;

    // Measurement area.
    ui::Outlet<ui::ImageView> imageView{"imageView"};
    ui::Outlet<ui::View> measurementContainerView{"measurementContainerView"};
    ui::Outlet<ui::PageControl> paginationControl{"paginationControl"};
    ui::Outlet<ui::View> measurementSquare{"measurementSquare"};
    ui::Outlet<ui::View> measurementSquareWhite{"measurementSquareWhite"};
    ui::Outlet<ui::View> crosshairsOverlayView{"crosshairsOverlayView"};
    ui::Outlet<ui::View> boundingBoxView{"boundingBoxView"};
    // Buttons and their constraints.
    ui::Outlet<ui::Button> infoButton{"infoButton"};
    ui::Outlet<ui::ImageView> infoButtonSprinkle{"infoButtonSprinkle"};
    ui::Outlet<ui::Button> developerButton{"developerButton"};
    ui::Outlet<ui::Button> diffuserButton{"diffuserButton"};
    ui::Outlet<ui::LayoutConstraint> infoButtonTopMargin{"infoButtonTopMargin"};
    ui::Outlet<ui::LayoutConstraint> settingsButtonTopMargin{"settingsButtonTopMargin"};
    ui::Outlet<ui::LayoutConstraint> holdLabelTopMargin{"holdLabelTopMargin"};
    ui::Outlet<ui::LayoutConstraint> diffuserButtonSpacingToPagination{"diffuserButtonSpacingToPagination"};
    // Hold.
    ui::Outlet<ui::Button> holdButton{"holdButton"};
    ui::Outlet<ui::Label> holdLabel{"holdLabel"};
    // Carousel.
    ui::Outlet<ui::CollectionView> lightSourceCollectionView{"lightSourceCollectionView"};
    ui::Outlet<ui::View> lightSourceSelectionCircle{"lightSourceSelectionCircle"};
    ui::Outlet<ui::Button> lightSourceMenuButton{"lightSourceMenuButton"};
    ui::Outlet<ui::View> screenDarkenView{"screenDarkenView"};
    ui::Outlet<ui::LayoutConstraint> lightSourceSelectorDown{"lightSourceSelectorDown"};
    ui::Outlet<ui::LayoutConstraint> lightSourceSelectorUp{"lightSourceSelectorUp"};
    // Measurement information overlay.
    ui::Outlet<ui::View> screenDarkenViewMeasurementInfo{"screenDarkenViewMeasurementInfo"};
    ui::Outlet<ui::View> measurementInfoView{"measurementInfoView"};
    ui::Outlet<ui::Label> measurementInfoTitleLabel{"measurementInfoTitleLabel"};
    ui::Outlet<ui::Label> measurementInfoDescriptionLabel{"measurementInfoDescriptionLabel"};
    // Touch-lock overlay.
    ui::Outlet<ui::View> underWaterTopTop{"underWaterTopTop"};
    ui::Outlet<ui::Label> underWaterTopLabel{"underWaterTopLabel"};
    ui::Outlet<GradientView> underWaterTopGradient{"underWaterTopGradient"};
    ui::Outlet<GradientView> underWaterBottomGradient{"underWaterBottomGradient"};
    ui::Outlet<ui::Label> underWaterBottomLabel{"underWaterBottomLabel"};
    ui::Outlet<ui::View> underWaterBottomBottom{"underWaterBottomBottom"};
    // Walkthrough.
    ui::Outlet<ui::View> onboardingViewTop{"onboardingViewTop"};
    ui::Outlet<ui::View> onboardingViewBottom{"onboardingViewBottom"};
    ui::Outlet<ui::LayoutConstraint> onboardingTopHeight{"onboardingTopHeight"};
    ui::Outlet<ui::LayoutConstraint> onboardingBottomHeight{"onboardingBottomHeight"};
    ui::Outlet<ui::Label> onboardingTopHeadingLabel{"onboardingTopHeadingLabel"};
    ui::Outlet<ui::Label> onboardingTopLabel{"onboardingTopLabel"};
    ui::Outlet<ui::LayoutConstraint> onboardingTopLabelConstraint{"onboardingTopLabelConstraint"};
    // The top label's height: shortened on a short screen where the top panel ends soon below the
    // label's fixed top, so that its text stays on the panel.
    ui::Outlet<ui::LayoutConstraint> onboardingTopLabelHeight{"onboardingTopLabelHeight"};
    ui::Outlet<ui::ImageView> onboardingTopImage{"onboardingTopImage"};
    ui::Outlet<ui::LayoutConstraint> onboardingTopImageConstraint{"onboardingTopImageConstraint"};
    ui::Outlet<ui::Label> onboardingBottomLabel{"onboardingBottomLabel"};
    ui::Outlet<ui::LayoutConstraint> onboardingBottomLabelConstraint{"onboardingBottomLabelConstraint"};
    ui::Outlet<ui::ImageView> onboardingBottomImage{"onboardingBottomImage"};
    ui::Outlet<ui::Button> onboardingActionButton{"onboardingActionButton"};
    ui::Outlet<ui::Button> onboardingSkipButton{"onboardingSkipButton"};

private:
    std::weak_ptr<MainViewController> weakSelf();
    // Presents `screen` as the main screen presents every other screen: animated, full screen on
    // a short screen (below 600 points), otherwise in the style it came with (a page sheet, under
    // which this screen stays on screen).
    void presentModally(const std::shared_ptr<ui::ViewController>& screen);
    // The scene `identifier` of `storyboard` when it is registered. Screens that are not built
    // yet are a programming error in development builds; elsewhere the button writes a
    // diagnostic line and does nothing.
    std::shared_ptr<ui::ViewController> screenFromStoryboard(const std::string& storyboard, const std::string& identifier);
    void presentWelcomeScreen();
    void observeDefaultCentre(const std::string& name, void (MainViewController::*handler)());
    void removeObservers();
    // The engine steps of the hold button (+Hold).
    bool isMomentaryStep() const;
    bool isLatching() const;
    void releaseEngine();
    // The walkthrough's layout (+Onboarding).
    // What a step shows and how it comes in; where its panels end and their texts and pictures
    // lie is the layout pass's: from the view's own size and safe area, when it lays out.
    void enterOnboardingStep(OnboardingStep step);
    void layOutOnboardingStep();
    void addWhyFrontCamPictures(double W);
    void removeWhyFrontCamPictures();
    // The heading's top and the top label's height.
    void placeTopTexts(double headingTop, double labelHeight);
    // On a short screen, the top label ends where the top panel of `panelHeight` does.
    void keepTopTextOnPanel(double panelHeight);
    void setPanelHeights(double top, double bottom);
    // Both panels shrink to nothing in `duration` and are hidden once they have.
    void collapsePanels(double duration);
    // Undoes what the hold tip did to the screen: its long press, the bottom panel's colour and
    // touch passing, the disabled buttons.
    void endProTipOverlay();
    // The panels move to the step's places (a layout pass), then `fadeIn` fades in.
    void animateStep(std::vector<std::shared_ptr<ui::View>> fadeIn);

    std::vector<foundation::Observation> observers_;
};

}  // namespace vantelo
