/*
 * Runs the settings screen. When the view loads, the screen fills its fixed texts, builds the
 * tappable rows from nibs and sets the switches from user defaults. Each time it appears, it
 * refreshes the diffuser and calibration views, registers notification observers and pauses
 * measuring; when it disappears, it resumes measuring and drops the observers. Switch actions
 * write user defaults or call the engine and services directly. Row taps come back through
 * workflowSelected as keys and open other screens, an email or the website. Every layout pass
 * restyles the boxes and re-lays the advanced settings card.
 */
#include "vantelo/settings/SettingsViewController.h"

#include "platform/foundation/WeakFrom.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Layer.h"
#include "platform/ui/SelectionFeedbackGenerator.h"
#include "vantelo/guides/ModalWebviewViewController.h"
#include "vantelo/main/Alerts.h"
#include "vantelo/main/LetterSpacing.h"
#include "vantelo/main/LoadFromNib.h"
#include "vantelo/main/MeasuringPause.h"
#include "vantelo/main/SendEmail.h"
#include "vantelo/main/ViewControllerExtensions.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/Diffuser.h"
#include "vantelo/services/AnalyticsService.h"
#include "vantelo/services/CalibrationHelper.h"
#include "vantelo/services/Configuration.h"
#include "vantelo/services/Languages.h"
#include "vantelo/services/LocaleService.h"
#include "vantelo/services/MotionService.h"
#include "vantelo/services/TouchControlService.h"
#include "vantelo/services/Util.h"
#include "vantelo/settings/DiffuserDetectionViewController.h"
#include "vantelo/support/AppState.h"
#include "vantelo/support/NotificationName.h"
#include "vantelo/support/SettingsKeys.h"
#include "vantelo/support/UserDefaultsAccessors.h"

namespace vantelo {

namespace {

// Shared by the contact view, the two calibration containers and every workflow row, so their
// rounded corners match.
constexpr double kCornerRadius = 10;               // points
// Used only on a short screen, together with hiding the support icon, to pull the help text up
// into the icon's place.
constexpr double kShortScreenNeedHelpOffset = -40;  // points
// The danger icon's width constraint takes this value while detection is off and 0 while it is on,
// both here and in diffuserDetectionSwitchChanged.
constexpr double kDangerIconWidth = 16;             // points, while detection is off
// Given to MotionService only when the position indicator is switched on and device motion is
// available.
constexpr double kMotionRangeMultiplier = 70;       // points per radian

// Each helper builds a new generator on every call and fires it at once; no generator is kept
// between taps.
void lightImpact() { ui::ImpactFeedbackGenerator(ui::ImpactStyle::light).impactOccurred(); }
void settingsMediumImpact() { ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred(); }
void selectionChanged() { ui::SelectionFeedbackGenerator().selectionChanged(); }

}  // namespace

// The language is read once, at construction; viewDidLoad shows this value, and nothing in this
// file updates it later.
SettingsViewController::SettingsViewController() : selectedLanguage(LocaleService::shared().appLanguage()) {}

// The calibration switch container rounds only its top corners and the last calibration container
// only its bottom ones, so the two stack as one card. The contact view gets a shadow with zero
// offset, spread evenly around it.
void SettingsViewController::outletsConnected() {
    auto& contact = contactView->layer();
    contact.setCornerRadius(kCornerRadius);
    contact.setMaskedCorners(ui::CornerMask::minXMinY | ui::CornerMask::maxXMinY);
    contact.setShadowColor(ui::Color::blackColor());
    contact.setShadowRadius(30);
    contact.setShadowOffset(ui::Size{0, 0});
    contact.setShadowOpacity(0.1);
    calibrationSwitchContainer->layer().setCornerRadius(kCornerRadius);
    calibrationSwitchContainer->layer().setMaskedCorners(ui::CornerMask::minXMinY | ui::CornerMask::maxXMinY);
    lastCalibrationContainer->layer().setCornerRadius(kCornerRadius);
    lastCalibrationContainer->layer().setMaskedCorners(ui::CornerMask::minXMaxY | ui::CornerMask::maxXMaxY);
}

// Life cycle --------------------------------------------------------------------------------------

void SettingsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    AnalyticsService::shared().track(AnalyticsService::EVENT_SETTINGS_DISPLAYED);
    // Decides whether the custom calibration block is shown before the rest of the screen is
    // filled.
    refreshCustomCalibration();
    languageSelectionLabel->setText(selectedLanguage.description);
    // The rows are built here, once; viewDidLayoutSubviews gives them their corners and shadows
    // later.
    createRows();

    // The app version is substituted into the localized format, so each translation decides where
    // the number goes.
    versionLabel->setText(foundation::formatString(foundation::localized("settings.app_version.label"), {Util::appVersion()}));
    applyLetterSpacing(*versionLabel);

    if (isShortScreen()) {
        supportIconView->setHidden(true);
        needHelpTextConstraint->setConstant(kShortScreenNeedHelpOffset);
    }
    supportButton->setTitle(foundation::localized("settings.pro_support.button"), ui::ControlState::normal);
    applyLetterSpacing(*supportButton);

    // All four switches are set without animation, so the screen opens already showing the stored
    // states.
    auto& defaults = foundation::UserDefaults::standard();
    advancedReadingsSwitch->setOn(defaults.boolValue(SettingsKey::advancedReadings), false);
    positionIndicationSwitch->setOn(defaults.boolValue(SettingsKey::positionIndicator), false);
    latchingHoldModeSwitch->setOn(defaults.boolValue(SettingsKey::latchingHoldMode), false);
    speechModeSwitch->setOn(defaults.boolValue(SettingsKey::speechMode), false);
    // The detection switch follows the engine, not user defaults, and the danger icon's width
    // follows it too.
    diffuserDetectionStateChanged();

    copyrightLabel->setText("© Vantelo");  // the maker's name, not translated

    // Pairs each label outlet with its localized key; the loop below sets every text in one pass.
    const std::pair<const ui::Outlet<ui::Label>*, const char*> fixedTexts[] = {
        {&customCalibrationWorkflowLabel, "settings.custom_calibration.workflow"},
        {&settingsHeadingLabel, "settings.settings.heading"},
        {&calibrationHeadingLabel, "generic.calibration"},
        {&infoHeadingLabel, "settings.information.heading"},
        {&needHelpLabel, "settings.need_help.label"},
        {&languageWorkflowLabel, "generic.language"},
        {&proSettingsWorkflowLabel, "settings.pro_settings.workflow"},
        {&proSettingsAdvancedReadingsLabel, "settings.pro_settings.advanced_readings.label"},
        {&proSettingsPositionIndicatorLabel, "settings.pro_settings.position_indicator.label"},
        {&proSettingsDisableTouchesLabel, "settings.pro_settings.disable_touches.label"},
        {&proSettingsLatchingHoldModeLabel, "settings.pro_settings.latching_hold.label"},
        {&proSettingsSpeechModeLabel, "settings.pro_settings.speech_mode.label"},
        {&dangerZoneHeadingLabel, "settings.danger_zone.heading"},
        {&diffuserDetectionLabel, "settings.diffuser_detection.workflow"},
        {&diffuserTypeLabel, "generic.diffuser_type"},
    };
    // Each entry holds a pointer to an outlet, so it is dereferenced once to reach the outlet and
    // then once more to reach its label.
    for (const auto& [label, key] : fixedTexts) (*label)->setText(foundation::localized(key));
}

void SettingsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The diffuser may have changed on the selection screen while this screen was covered.
    setDiffuserTypeDependentViews();
    // A calibration may have ended while a full-screen child covered the screen.
    refreshCustomCalibration();
    // Clearing first means a second appearance without a disappearance in between cannot register
    // each observer twice.
    observers_.clear();
    // The blocks hold only a weak reference, so the notification centre never keeps the screen
    // alive; each block checks that it still exists.
    auto weak = foundation::weakFrom(this);
    auto& centre = foundation::NotificationCenter::defaultCenter();
    observers_.push_back(centre.addObserver(NotificationName::userCalibrationChanged, [weak](const foundation::Notification&) {
        if (auto screen = weak.lock()) screen->refreshCustomCalibration();
    }));
    // Choosing another diffuser ends the user calibration without "UserCalibrationChanged", and
    // the engine posts the change before it resets the factor: the block is refreshed once the
    // engine is done.
    observers_.push_back(centre.addObserver(NotificationName::diffuserTypeChanged, [weak](const foundation::Notification&) {
        if (auto screen = weak.lock()) screen->setDiffuserTypeDependentViews();
        // Queued on the main queue, the refresh runs after the current posting has returned, by
        // which time the engine has reset the factor; the view may have been unloaded by then,
        // hence the check.
        foundation::DispatchQueue::main().async([weak] {
            if (auto screen = weak.lock(); screen && screen->isViewLoaded()) screen->refreshCustomCalibration();
        });
    }));
    // Paired with resumeMeasuring in viewWillDisappear, so measuring stays paused for exactly as
    // long as the settings are shown.
    pauseMeasuring();
}

void SettingsViewController::viewWillDisappear(bool animated) {
    // Resumes before the superclass call, with mainViewDelegate, which a guide opened from here
    // does not receive.
    resumeMeasuring(*this, mainViewDelegate);
    // The observers go with the disappearance so that none fire while the screen is hidden;
    // viewWillAppear registers them again.
    observers_.clear();
    // A full-screen child covering the screen is no dismissal of the settings.
    if (isBeingDismissed()) AnalyticsService::shared().trackSettingsDismissed();
    ui::ViewController::viewWillDisappear(animated);
}

// An advanced setting whose label needs more than two lines takes the room its lines need: its
// help button and switch stay beside its first lines, the settings below it move down and the card
// ends below the last; the settings' column then moves what follows the card.
void SettingsViewController::layOutAdvancedSettings() {
    auto card = proSettingsView.get();
    // Before the card's outlet is connected there is nothing to lay out.
    if (!card) return;
    constexpr double kFirstRowTop = 40;  // points, below the card's title
    constexpr double kRowHeight = 44;    // points
    constexpr double kLabelHeight = 40;  // points: two lines
    // An unbounded height lets sizeThatFits report every line the label's text needs at its
    // current width.
    constexpr double unbounded = 1e9;    // points
    struct Row {
        std::shared_ptr<ui::Label> label;
        std::vector<std::shared_ptr<ui::View>> beside;
    };
    std::vector<Row> rows;
    // The five labels are listed top to bottom; if any outlet is missing, the method returns
    // before anything has moved.
    for (const auto* outlet : {&proSettingsAdvancedReadingsLabel, &proSettingsPositionIndicatorLabel, &proSettingsDisableTouchesLabel,
                               &proSettingsLatchingHoldModeLabel, &proSettingsSpeechModeLabel}) {
        auto label = outlet->get();
        if (!label) return;
        Row row{label, {}};
        // The help button and the switch lie beside the label's first lines.
        for (const auto& view : card->subviews()) {
            // All rows are collected before any frame changes, so every comparison uses the
            // positions from before this pass.
            const double top = view->frame().minY();
            // A view belongs to a row when its top lies within the label's first two lines, that
            // is, from the label's top to 40 points below it.
            if (view != label && top >= label->frame().minY() && top < label->frame().minY() + kLabelHeight) row.beside.push_back(view);
        }
        rows.push_back(std::move(row));
    }
    // Rows are stacked from the card's first row position, each one below the last.
    double top = kFirstRowTop;
    for (const auto& row : rows) {
        const ui::Rect was = row.label->frame();
        // A label is never made shorter than two lines; a three-line label asking for 60 points
        // gets 60.
        const double height = std::max(kLabelHeight, row.label->sizeThatFits({was.width(), unbounded}).height);
        row.label->setFrame({was.minX(), top, was.width(), height});
        for (const auto& view : row.beside) {
            const ui::Rect place = view->frame();
            // Views beside a label keep their offset from its top, so they stay next to its first
            // lines.
            view->setFrame({place.minX(), top + place.minY() - was.minY(), place.width(), place.height()});
        }
        // Each row advances by its label's height plus 4 points, and by at least 44: a 60-point
        // label advances 64 points, while a two-line label advances 44.
        top += std::max(kRowHeight, height + kRowHeight - kLabelHeight);
    }
    // The card ends where the last row ends: five two-line rows give 40 + 5 × 44 = 260 points.
    const ui::Rect place = card->frame();
    // The frame is set and the column laid out only when the height changes, so a later pass with
    // a settled height asks for no further layout.
    if (place.height() != top) {
        card->setFrame({place.minX(), place.minY(), place.width(), top});
        if (auto column = card->superview()) column->setNeedsLayout();
    }
}

// Runs on every layout pass, so the shadows and corners are applied again each time the bounds
// change.
void SettingsViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    for (const auto* box : {&lastCalibrationContainer, &languageWorkflowView, &diffuserWorkflowView, &proSettingsView,
                            &diffuserDetectionView}) {
        Util::addShadow(box->get());
    }
    // The illuminance row is absent when its nib failed to load.
    if (illuminanceSelect) illuminanceSelect->layoutRow();
    layOutAdvancedSettings();
    // This list includes rows that may be null, such as the translation row for English or a row
    // whose nib failed; those are skipped.
    for (const auto& row : {calibrationWorkflow, accessoryPlacementHelpWorkflow, onboardingWorkflow, websiteWorkflow,
                            referAFriendWorkflow, translationImprovementWorkflow, feedbackWorkflow}) {
        if (!row) continue;
        row->layer().setCornerRadius(kCornerRadius);
        Util::addShadow(row);
    }
}

// Rows ----------------------------------------------------------------------------------------------

std::shared_ptr<SelectWorkflowView> SettingsViewController::addWorkflowRow(ui::View& container, const std::string& titleKey,
                                                                           const std::string& key,
                                                                           const std::string& iconName, bool badge) {
    // Returns null when the nib does not load; the container then stays empty and the caller
    // stores the null.
    auto row = loadFromNib<SelectWorkflowView>();
    if (!row) return nullptr;
    row->configure(foundation::localized(titleKey), key, iconName, badge);
    // Taps on the row come back to this screen through workflowSelected, identified by the row's
    // key.
    row->selectWorkflowViewDelegate = foundation::sharedFrom(this);
    // The row fills its container and resizes with it, so the container's constraints set the
    // row's size.
    row->setFrame({0, 0, container.bounds().width(), container.bounds().height()});
    row->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);
    container.addSubview(row);
    return row;
}

void SettingsViewController::createRows() {
    calibrationWorkflow = addWorkflowRow(*calibrateWorkflowView, "settings.calibrate.button.label", WORKFLOW_CALIBRATION,
                                         "Calibration", false);

    illuminanceSelect = loadFromNib<IlluminanceSelectView>();
    if (illuminanceSelect) {
        const auto size = illuminanceSelectView->bounds();
        illuminanceSelect->setFrame({0, 0, size.width(), size.height()});
        illuminanceSelect->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);
        illuminanceSelectView->addSubview(illuminanceSelect);
    }

    // The badge stays on the placement help row until the setting records that its help has been
    // seen.
    const bool placementHelpSeen = foundation::UserDefaults::standard().boolValue(SettingsKey::accessoryPlacementHelpSeen);
    accessoryPlacementHelpWorkflow =
        addWorkflowRow(*accessoryPlacementHelpWorkflowView, "settings.accessory_placement_help.workflow",
                       WORKFLOW_ACCESSORY_PLACEMENT_HELP, "accessory-placement-help", !placementHelpSeen);
    onboardingWorkflow = addWorkflowRow(*onboardingWorkflowView, "settings.watch_intro_again.button.label",
                                        WORKFLOW_INTRODUCTION, "Introduction", false);
    websiteWorkflow =
        addWorkflowRow(*websiteWorkflowView, "settings.visit_blog.button.label", WORKFLOW_WEBSITE, "Website", false);

    const auto& language = LocaleService::shared().appLanguage();
    // Counts as English only when the key, the description and the support article all match; the
    // translation row is then hidden, and its member is never set and stays null.
    const bool english = language.key == "en" && language.description == "English" && language.appleSupportArticle == "en-us";
    if (english) {
        translationImprovementWorkflowView->setHidden(true);
    } else {
        translationImprovementWorkflow =
            addWorkflowRow(*translationImprovementWorkflowView, "settings.translation_improvement.button.label",
                           WORKFLOW_TRANSLATION_IMPROVEMENT, "icon-language-improvement", false);
    }
    feedbackWorkflow =
        addWorkflowRow(*feedbackWorkflowView, "settings.feedback.button.label", WORKFLOW_FEEDBACK, "Suggestion", false);
    referAFriendWorkflow =
        addWorkflowRow(*referAFriendWorkflowView, "settings.tell_a_friend.button.label", WORKFLOW_RECOMMEND, "Refer", false);
}

void SettingsViewController::workflowSelected(const std::string& key) {
    lightImpact();
    auto& analytics = AnalyticsService::shared();
    if (key == WORKFLOW_CALIBRATION) {
        // The calibration screen comes from its own storyboard and is presented through
        // presentScreen.
        presentScreen(screenFromStoryboard("Calibration", "CalibrationReferenceViewController"));
    } else if (key == WORKFLOW_ACCESSORY_PLACEMENT_HELP) {
        if (auto placement = screenFromStoryboard("Settings", "PlaceAccessoryViewController")) {
            // The placement screen is presented full screen, directly rather than through
            // presentScreen.
            placement->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
            ui::ViewController::present(placement, true);
        }
        // The badge goes at once; the placement screen records that its help was seen.
        if (accessoryPlacementHelpWorkflow) {
            // The row is rebuilt with the same title, key and icon, but with the badge off.
            accessoryPlacementHelpWorkflow->configure(foundation::localized("settings.accessory_placement_help.workflow"),
                                                      WORKFLOW_ACCESSORY_PLACEMENT_HELP, "accessory-placement-help", false);
        }
    } else if (key == WORKFLOW_INTRODUCTION) {
        analytics.track(AnalyticsService::EVENT_SHOW_ONBOARDING_PRESSED);
        settingsMediumImpact();
        // Locked before dismissing, so the main screen is still reachable even if this screen is
        // gone by the time dismiss returns.
        auto mainScreen = onboardingDelegate.lock();  // held here: dismissing may release this screen
        dismiss(true);
        if (mainScreen) mainScreen->restartOnboarding();
    } else if (key == WORKFLOW_WEBSITE) {
        analytics.track(AnalyticsService::EVENT_VISIT_BLOG_PRESSED);
        // Opens the site's blog path, with the source label passed along.
        Util::openSite("/blog/", "settings-button", false);
    } else if (key == WORKFLOW_TRANSLATION_IMPROVEMENT) {
        analytics.track(AnalyticsService::EVENT_TRANSLATION_IMPROVEMENT_PRESSED);
        // Filled without arguments all the same: a translation may write a percent sign as "%%".
        sendEmail(*this, Configuration::shared().translationEmailAddress(),
                  foundation::formatString(foundation::localized("generic.translation_improvement_email.subject"), {}),
                  foundation::localized("generic.translation_improvement_email.body"));
    } else if (key == WORKFLOW_FEEDBACK) {
        analytics.track(AnalyticsService::EVENT_FEEDBACK_PRESSED);
        // The subject's single placeholder is filled with the platform's name.
        sendEmail(*this, Configuration::shared().feedbackEmailAddress(),
                  foundation::formatString(foundation::localized("generic.feedback_email.subject"), {std::string("iOS")}),
                  foundation::localized("generic.support_feedback_email.body"));
    } else if (key == WORKFLOW_RECOMMEND) {
        // The share sheet is anchored to the row's container view.
        ui::ViewController::present(Util::referAFriend(referAFriendWorkflowView.get(), "settings"), true);
    }
}

// Calibration block and diffuser rows --------------------------------------------------------------

void SettingsViewController::refreshCustomCalibration() {
    // The rows close up around a hidden block and make room for a shown one.
    if (auto rows = customCalibrationContainer->superview()) rows->setNeedsLayout();
    auto& core = Core::shared();
    // A factor of exactly 1 means no user calibration exists, so the block is hidden; the early
    // return leaves the switch and labels as they were.
    if (core.userCalibrationFactor() == 1) {
        customCalibrationContainer->setHidden(true);
        return;
    }
    customCalibrationContainer->setHidden(false);
    // Shown again on every call, because an earlier call may have hidden it.
    lastCalibrationContainer->setHidden(false);
    const auto value = foundation::UserDefaults::standard().string(SettingsKey::lastCalibrationValue);
    const auto date = UserDefaultsAccessors::lastCalibrationDate();
    // A calibration stored without its record (an older version's) shows the switch alone.
    if (!value || value->empty() || !date) {
        lastCalibrationContainer->setHidden(true);
    } else {
        lastCalibrationValueLabel->setText(*value);
        lastCalibrationDateLabel->setText(Util::relativeDateText(*date));
    }
    // The switch shows whether the engine currently uses the user calibration, not whether one
    // exists.
    customCalibrationSwitch->setOn(core.isUserCalibrationEnabled(), false);
}

void SettingsViewController::setDiffuserTypeDependentViews() {
    const Diffuser diffuser = Core::shared().diffuser();
    diffuserSelectionLabel->setText(localizedName(diffuser));
    // Only the accessory diffuser enables the info button, shows its icon and shows the placement
    // help row.
    const bool accessory = diffuser == Diffuser::ACCESSORY;
    diffuserTypeInfoButton->setEnabled(accessory);
    diffuserTypeInfoIcon->setHidden(!accessory);
    accessoryPlacementHelpWorkflowView->setHidden(!accessory);
    // The rows around the placement help row close up or open when it is hidden or shown.
    if (auto rows = accessoryPlacementHelpWorkflowView->superview()) rows->setNeedsLayout();
}

void SettingsViewController::diffuserDetectionStateChanged() {
    const bool enabled = Core::shared().isDiffuserDetectionEnabled();
    diffuserDetectionSwitch->setOn(enabled, false);
    // With detection enabled the width drops to 0, which takes the danger icon out of the row.
    dangerIconWidthConstraint->setConstant(enabled ? 0 : kDangerIconWidth);
}

// Switches --------------------------------------------------------------------------------------------

void SettingsViewController::storeSwitch(const std::string& key, const ui::Switch& sender) {
    // Every switch routed through here gives selection feedback, then stores the switch's new
    // state under its key.
    selectionChanged();
    foundation::UserDefaults::standard().setBool(key, sender.isOn());
}

void SettingsViewController::advancedReadingsSwitchChanged(ui::Switch& sender) {
    storeSwitch(SettingsKey::advancedReadings, sender);
}

void SettingsViewController::latchingHoldModeSwitchChanged(ui::Switch& sender) {
    storeSwitch(SettingsKey::latchingHoldMode, sender);
    // A latch left behind would keep the engine held with no button to release it: the main
    // screen's button is momentary again.
    if (!sender.isOn() && AppState::isHoldLatched()) AppState::setHoldLatched(false);
}

// Despite its name, this action stores the speech mode setting.
void SettingsViewController::speedModeSwitchChanged(ui::Switch& sender) { storeSwitch(SettingsKey::speechMode, sender); }

void SettingsViewController::positionIndicationSwitchChanged(ui::Switch& sender) {
    storeSwitch(SettingsKey::positionIndicator, sender);
    auto& motion = MotionService::shared();
    if (sender.isOn()) {
        // Without device motion the setting stays stored as on, but no updates are started.
        if (!motion.motionManager.isDeviceMotionAvailable()) return;
        motion.rangeMultiplier = kMotionRangeMultiplier;
        motion.motionManager.startDeviceMotionUpdates();
    } else if (motion.motionManager.isDeviceMotionActive()) {
        motion.motionManager.stopDeviceMotionUpdates();
    }
}

// This setting is not stored in user defaults here: the latch is cleared, touches are disabled
// through the service, the change is posted, and the settings close.
void SettingsViewController::disableTouchesSwitchChanged(ui::Switch& sender) {
    selectionChanged();
    AppState::setHoldLatched(false);
    TouchControlService::shared().setTouchesDisabled(sender.isOn());
    foundation::NotificationCenter::defaultCenter().post(NotificationName::touchesDisabled);
    settingsMediumImpact();
    dismiss(true);
}

void SettingsViewController::calibrationSwitchChanged(ui::Switch& sender) {
    selectionChanged();
    if (sender.isOn()) {
        // The calibration helper does the work; this screen only chooses between the last user
        // calibration and the factory one.
        CalibrationHelper::shared().restoreLastUserCalibration();
    } else {
        CalibrationHelper::shared().useFactoryCalibration();
    }
}

void SettingsViewController::diffuserDetectionSwitchChanged(ui::Switch& sender) {
    selectionChanged();
    // Turning detection on applies at once, records the analytics property and removes the danger
    // icon.
    if (sender.isOn()) {
        Core::shared().setDiffuserDetectionEnabled(true);
        AnalyticsService::shared().setUserProperty(AnalyticsService::STATE_DIFFUSER_DETECTION, true);
        dangerIconWidthConstraint->setConstant(0);
        return;
    }
    // Nothing changes until the user confirms on the next screen.
    auto confirmation = std::dynamic_pointer_cast<DiffuserDetectionViewController>(
        screenFromStoryboard("Settings", "DiffuserDetectionViewController"));
    if (confirmation) {
        // The confirmation screen reports back through this delegate.
        confirmation->delegate = foundation::sharedFrom(this);
        presentScreen(confirmation);
    }
    // Not shown (another presentation under way): the switch shows the engine's state again.
    if (!confirmation || !confirmation->presentingViewController()) diffuserDetectionStateChanged();
}

// Other screens ---------------------------------------------------------------------------------------

void SettingsViewController::presentScreen(const std::shared_ptr<ui::ViewController>& screen) {
    // Every screen opened through here uses the same modal presentation helper.
    presentModally(*this, screen);
}

void SettingsViewController::openGuide(GuideHash anchor) {
    // No mainViewDelegate: closing the guide leaves measuring paused, the settings are still open.
    auto guide = std::dynamic_pointer_cast<ModalWebviewViewController>(screenFromStoryboard("Main", "ModalWebviewViewController"));
    if (!guide) return;
    // Every guide opened from here starts at the pro settings guide; the anchor picks the section
    // within it.
    guide->initialGuide = Guide::PRO_SETTINGS;
    guide->guideHash = anchor;
    presentScreen(guide);
}

// Each help button opens the same guide at its own setting's section.
void SettingsViewController::advancedReadingsGuideButtonTapped(ui::Button&) { openGuide(GuideHash::ADVANCED_READINGS); }
void SettingsViewController::positionIndicationGuideButtonTapped(ui::Button&) { openGuide(GuideHash::POSITION_INDICATION); }
void SettingsViewController::disableTouchesGuideButtonTapped(ui::Button&) { openGuide(GuideHash::DISABLE_TOUCHES); }
void SettingsViewController::latchingHoldGuideButtonTapped(ui::Button&) { openGuide(GuideHash::LATCHING_HOLD); }
void SettingsViewController::speechModeGuideButtonTapped(ui::Button&) { openGuide(GuideHash::SPEECH_MODE); }

void SettingsViewController::languageWorkflowTapped() {
    lightImpact();
    // The language picker is taken from this storyboard and presented modally, like the diffuser
    // selection below.
    presentScreen(screenFromStoryboard("Settings", "LanguagePickerViewController"));
}

void SettingsViewController::diffuserWorkflowTapped() {
    lightImpact();
    presentScreen(screenFromStoryboard("Settings", "DiffuserSelectionViewController"));
}

void SettingsViewController::diffuserTypeInfoTapped(ui::Button&) {
    // Opens the diffuser usage page at its attachment section.
    Util::openBrandSite("/diffuser/usage/", "diffuser-type-info", "#attachment");
}

void SettingsViewController::supportButtonTapped(ui::Button&) {
    settingsMediumImpact();
    // The action sheet is anchored at the support button and titled with the settings heading.
    Alerts::showSupportActionSheet(*this, *supportButton, foundation::localized("settings.settings.heading"));
}

// Gives medium haptic feedback before closing; viewWillDisappear then resumes measuring.
void SettingsViewController::dismissMe() {
    settingsMediumImpact();
    dismiss(true);
}

}  // namespace vantelo
