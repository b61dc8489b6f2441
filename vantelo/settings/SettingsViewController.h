/*
 * Declares the settings screen's controller. It also acts as the settings delegate, as the
 * delegate that is told when one of its workflow rows is chosen, and as the diffuser detection
 * delegate. Its tappable rows are `SelectWorkflowView` objects held in shared pointers;
 * `addWorkflowRow` builds each one into a container outlet. A chosen row comes back through
 * `workflowSelected` as a key string. Every outlet carries, as its constructor argument, the name
 * it is connected by, and the notification observations it registers are kept in `observers_`.
 */
#pragma once
// The settings, opened by the main screen's settings button: the user calibration, the
// illuminance unit, the diffuser type and its detection, the language, the advanced settings, the
// information rows and support. Measuring is paused while they are shown and resumed when they
// close (MeasuringPause.h).
//
// The calibration block and the diffuser rows follow the engine: they are refreshed on every
// appearance and whenever "UserCalibrationChanged" or "DiffuserTypeChanged" is posted while the
// screen is shown, so they never show a calibration or a diffuser that is gone.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/Switch.h"
#include "platform/ui/ViewController.h"
#include "vantelo/guides/Guide.h"
#include "vantelo/main/SettingsDelegates.h"
#include "vantelo/services/Language.h"
#include "vantelo/settings/DiffuserDetectionDelegate.h"
#include "vantelo/settings/IlluminanceSelectView.h"
#include "vantelo/settings/SelectWorkflowView.h"
#include "vantelo/settings/SelectWorkflowViewDelegate.h"

namespace vantelo {

// The four bases mean this one object receives view lifecycle calls, settings delegate calls, row
// choices and diffuser detection changes, so each override must work with the state the others
// have set up.
class SettingsViewController : public ui::ViewController,
                               public SettingsDelegates,
                               public SelectWorkflowViewDelegate,
                               public DiffuserDetectionDelegate {
public:
    // The rows' keys.
    static constexpr const char* WORKFLOW_CALIBRATION = "calibration";
    // Each key is a distinct string, and `workflowSelected` receives one of them by value, so two
    // rows with equal keys could not be told apart.
    static constexpr const char* WORKFLOW_ACCESSORY_PLACEMENT_HELP = "accessory-placement-help";
    static constexpr const char* WORKFLOW_INTRODUCTION = "introduction";
    static constexpr const char* WORKFLOW_WEBSITE = "website";
    static constexpr const char* WORKFLOW_TRANSLATION_IMPROVEMENT = "translationImprovement";
    static constexpr const char* WORKFLOW_FEEDBACK = "feedback";
    static constexpr const char* WORKFLOW_RECOMMEND = "recommend";

    // The outlets need no code here: each is initialised in place with its connection name.
    SettingsViewController();

    // Runs once, before any of the appearance and layout calls below.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Paired with `viewWillAppear`: each appearance is followed by one disappearance, which ends
    // the pause that the appearance began.
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // The styling that comes with the outlets; the storyboard calls it once they are connected.
    void outletsConnected();

    // Actions.
    void dismissMe();
    // Each switch action receives the switch that changed; `storeSwitch` takes a setting key
    // together with such a switch, so the actions can share it.
    void calibrationSwitchChanged(ui::Switch& sender);
    void advancedReadingsSwitchChanged(ui::Switch& sender);
    void positionIndicationSwitchChanged(ui::Switch& sender);
    void latchingHoldModeSwitchChanged(ui::Switch& sender);
    void speedModeSwitchChanged(ui::Switch& sender);
    void disableTouchesSwitchChanged(ui::Switch& sender);
    void diffuserDetectionSwitchChanged(ui::Switch& sender);
    // `speechModeGuideButtonTapped` belongs with `speechModeSwitch` and its label, although the
    // matching switch action is named `speedModeSwitchChanged`.
    void advancedReadingsGuideButtonTapped(ui::Button& sender);
    void positionIndicationGuideButtonTapped(ui::Button& sender);
    void disableTouchesGuideButtonTapped(ui::Button& sender);
    void latchingHoldGuideButtonTapped(ui::Button& sender);
    void speechModeGuideButtonTapped(ui::Button& sender);
    // These two take no sender and have no `WORKFLOW_` key. The language and diffuser boxes are
    // plain outlets (`languageWorkflowView`, `diffuserWorkflowView`), not `SelectWorkflowView`
    // rows.
    void languageWorkflowTapped();
    void diffuserWorkflowTapped();
    void diffuserTypeInfoTapped(ui::Button& sender);
    void supportButtonTapped(ui::Button& sender);

    // Called by others (and observer targets).
    void refreshCustomCalibration();
    void setDiffuserTypeDependentViews();
    // From `DiffuserDetectionDelegate`: called when detection turns on or off, separately from the
    // switch action that the user triggers.
    void diffuserDetectionStateChanged() override;
    // From `SelectWorkflowViewDelegate`: the key is the one the chosen row was created with.
    void workflowSelected(const std::string& key) override;

    // Fields.
    std::shared_ptr<IlluminanceSelectView> illuminanceSelect;
    // These stay empty shared pointers until a row is assigned to them, and `addWorkflowRow`
    // returns the value that fills them.
    std::shared_ptr<SelectWorkflowView> calibrationWorkflow;
    std::shared_ptr<SelectWorkflowView> accessoryPlacementHelpWorkflow;
    std::shared_ptr<SelectWorkflowView> onboardingWorkflow;
    std::shared_ptr<SelectWorkflowView> websiteWorkflow;
    std::shared_ptr<SelectWorkflowView> referAFriendWorkflow;
    std::shared_ptr<SelectWorkflowView> translationImprovementWorkflow;
    std::shared_ptr<SelectWorkflowView> feedbackWorkflow;
    // Held here rather than re-read on each use.
    Language selectedLanguage;

    // Row containers.
    ui::Outlet<ui::View> calibrateWorkflowView{"calibrateWorkflowView"};
    ui::Outlet<ui::View> illuminanceSelectView{"illuminanceSelectView"};
    ui::Outlet<ui::View> accessoryPlacementHelpWorkflowView{"accessoryPlacementHelpWorkflowView"};
    ui::Outlet<ui::View> onboardingWorkflowView{"onboardingWorkflowView"};
    ui::Outlet<ui::View> websiteWorkflowView{"websiteWorkflowView"};
    ui::Outlet<ui::View> translationImprovementWorkflowView{"translationImprovementWorkflowView"};
    ui::Outlet<ui::View> feedbackWorkflowView{"feedbackWorkflowView"};
    ui::Outlet<ui::View> referAFriendWorkflowView{"referAFriendWorkflowView"};
    // Boxes with a shadow.
    ui::Outlet<ui::View> lastCalibrationContainer{"lastCalibrationContainer"};
    ui::Outlet<ui::View> languageWorkflowView{"languageWorkflowView"};
    ui::Outlet<ui::View> diffuserWorkflowView{"diffuserWorkflowView"};
    ui::Outlet<ui::View> proSettingsView{"proSettingsView"};
    ui::Outlet<ui::View> diffuserDetectionView{"diffuserDetectionView"};
    // Switches.
    ui::Outlet<ui::Switch> customCalibrationSwitch{"customCalibrationSwitch"};
    ui::Outlet<ui::Switch> advancedReadingsSwitch{"advancedReadingsSwitch"};
    ui::Outlet<ui::Switch> positionIndicationSwitch{"positionIndicationSwitch"};
    ui::Outlet<ui::Switch> disableTouchesSwitch{"disableTouchesSwitch"};
    ui::Outlet<ui::Switch> latchingHoldModeSwitch{"latchingHoldModeSwitch"};
    ui::Outlet<ui::Switch> speechModeSwitch{"speechModeSwitch"};
    ui::Outlet<ui::Switch> diffuserDetectionSwitch{"diffuserDetectionSwitch"};
    // Calibration block.
    ui::Outlet<ui::View> customCalibrationContainer{"customCalibrationContainer"};
    ui::Outlet<ui::View> calibrationSwitchContainer{"calibrationSwitchContainer"};
    ui::Outlet<ui::Label> lastCalibrationValueLabel{"lastCalibrationValueLabel"};
    ui::Outlet<ui::Label> lastCalibrationDateLabel{"lastCalibrationDateLabel"};
    ui::Outlet<ui::Label> customCalibrationWorkflowLabel{"customCalibrationWorkflowLabel"};
    // Diffuser and detection.
    ui::Outlet<ui::Label> diffuserTypeLabel{"diffuserTypeLabel"};
    ui::Outlet<ui::Label> diffuserSelectionLabel{"diffuserSelectionLabel"};
    ui::Outlet<ui::ImageView> diffuserTypeInfoIcon{"diffuserTypeInfoIcon"};
    ui::Outlet<ui::Button> diffuserTypeInfoButton{"diffuserTypeInfoButton"};
    ui::Outlet<ui::Label> diffuserDetectionLabel{"diffuserDetectionLabel"};
    // A width constraint, not a view, so the layout can be adjusted by changing its constant.
    ui::Outlet<ui::LayoutConstraint> dangerIconWidthConstraint{"dangerIconWidthConstraint"};
    // Language.
    ui::Outlet<ui::Label> languageWorkflowLabel{"languageWorkflowLabel"};
    ui::Outlet<ui::Label> languageSelectionLabel{"languageSelectionLabel"};
    // Advanced settings.
    ui::Outlet<ui::Label> proSettingsWorkflowLabel{"proSettingsWorkflowLabel"};
    ui::Outlet<ui::Label> proSettingsAdvancedReadingsLabel{"proSettingsAdvancedReadingsLabel"};
    ui::Outlet<ui::Label> proSettingsPositionIndicatorLabel{"proSettingsPositionIndicatorLabel"};
    ui::Outlet<ui::Label> proSettingsDisableTouchesLabel{"proSettingsDisableTouchesLabel"};
    ui::Outlet<ui::Label> proSettingsLatchingHoldModeLabel{"proSettingsLatchingHoldModeLabel"};
    ui::Outlet<ui::Label> proSettingsSpeechModeLabel{"proSettingsSpeechModeLabel"};
    // Support and footer.
    ui::Outlet<ui::View> contactView{"contactView"};
    ui::Outlet<ui::ImageView> supportIconView{"supportIconView"};
    ui::Outlet<ui::Button> supportButton{"supportButton"};
    ui::Outlet<ui::Label> needHelpLabel{"needHelpLabel"};
    // A constraint on the help text that the layout code can change.
    ui::Outlet<ui::LayoutConstraint> needHelpTextConstraint{"needHelpTextConstraint"};
    ui::Outlet<ui::Label> versionLabel{"versionLabel"};
    ui::Outlet<ui::Label> copyrightLabel{"copyrightLabel"};
    // Headings.
    ui::Outlet<ui::Label> settingsHeadingLabel{"settingsHeadingLabel"};
    ui::Outlet<ui::Label> calibrationHeadingLabel{"calibrationHeadingLabel"};
    ui::Outlet<ui::Label> infoHeadingLabel{"infoHeadingLabel"};
    ui::Outlet<ui::Label> dangerZoneHeadingLabel{"dangerZoneHeadingLabel"};

private:
    // Builds one row in `container`, from a title key, the key later passed to `workflowSelected`,
    // an icon name and a badge flag. The row is returned so that the caller can keep it in a
    // field.
    std::shared_ptr<SelectWorkflowView> addWorkflowRow(ui::View& container, const std::string& titleKey,
                                                       const std::string& key, const std::string& iconName, bool badge);
    void createRows();
    void layOutAdvancedSettings();
    // The guide button actions share this: each one opens a guide at its own anchor.
    void openGuide(GuideHash anchor);
    // Takes shared ownership of the screen to present.
    void presentScreen(const std::shared_ptr<ui::ViewController>& screen);
    // Only reads the switch, as the const reference shows.
    void storeSwitch(const std::string& key, const ui::Switch& sender);

    // One entry per observation this screen registers.
    std::vector<foundation::Observation> observers_;
};

}  // namespace vantelo
