#pragma once
// One page of the main screen's pager: the description, value, unit and unit description of one
// MeasurementType, refreshed on every engine update while the camera may run; the advanced
// readings (peak and average over the engine's three-minute history) when they are switched on;
// the light-hours control on the DLI page; speech mode; the hold frame; and, while camera access
// is denied, a blurred picture with a button that leads to the system settings.
//
// Every notification reaches the page on the main queue, and nothing reaches it once it has
// disappeared, whatever was still queued for it.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ViewController.h"
#include "vantelo/support/IlluminanceUnit.h"
#include "vantelo/measure/MeasurementType.h"

namespace vantelo {

class MeasurementContentViewController : public ui::ViewController {
public:
    // The light hours the presets give, segment by segment.
    static constexpr std::array<double, 3> DLI_HOURS_PRESETS{12, 18, 24};  // h
    // Updates between two spoken values.
    static constexpr int SPEECH_INTERVAL = 100;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Styling that comes with the interface file's outlets; its builder calls it once connected.
    void outletsConnected();

    void handleCameraAccessState();
    void coreUpdated25Fps();
    void showRegularDisplay();
    void showNoCameraAccessState();
    void updateMeasurementDisplay();
    void updateDliHoursDisplay();

    // Actions.
    void centerButtonTapped(ui::Button& sender);
    void measurementInfoButtonTapped(ui::Button& sender);
    void minusButtonTapped(ui::Button& sender);
    void plusButtonTapped(ui::Button& sender);
    void dliSegmentedControlChanged(ui::SegmentedControl& sender);
    void disableRounding();
    void resetAdvancedReadings();

    // The localised information text of this page (the illuminance one names the unit).
    std::string measurementInformationText() const;

    int speechCount = 0;
    bool roundingDisabled = false;
    std::optional<foundation::UserDefaults::Observation> illuminanceUnitObserver;
    std::optional<IlluminanceUnit> illuminanceUnit;
    std::optional<MeasurementType> measurementType;  // set by the pager before the page loads

    ui::Outlet<ui::Label> pageDescriptionLabel{"pageDescriptionLabel"};
    ui::Outlet<ui::Label> measurementValueLabel{"measurementValueLabel"};
    ui::Outlet<ui::Label> measurementUnitLabel{"measurementUnitLabel"};
    ui::Outlet<ui::Label> measurementUnitDescriptionLabel{"measurementUnitDescriptionLabel"};
    ui::Outlet<ui::Button> minusButton{"minusButton"};
    ui::Outlet<ui::Button> plusButton{"plusButton"};
    ui::Outlet<ui::SegmentedControl> dliSwitch{"dliSwitch"};
    ui::Outlet<ui::Label> dliHrsLabel{"dliHrsLabel"};
    ui::Outlet<ui::View> dliSelectionView{"dliSelectionView"};
    ui::Outlet<ui::Button> centerButton{"centerButton"};
    ui::Outlet<ui::Button> measurementInfoButton{"measurementInfoButton"};
    ui::Outlet<ui::ImageView> blurryTextView{"blurryTextView"};
    ui::Outlet<ui::View> advancedReadingsView{"advancedReadingsView"};
    ui::Outlet<ui::View> advancedReadingsPeakView{"advancedReadingsPeakView"};
    ui::Outlet<ui::View> advancedReadingsDividerView{"advancedReadingsDividerView"};
    ui::Outlet<ui::LayoutConstraint> advancedReadingsAverageViewWidthConstraint{
        "advancedReadingsAverageViewWidthConstraint"};
    ui::Outlet<ui::Label> advancedReadingsAverageLabel{"advancedReadingsAverageLabel"};
    ui::Outlet<ui::Label> averageValueLabel{"averageValueLabel"};
    ui::Outlet<ui::Label> advancedReadingsPeakLabel{"advancedReadingsPeakLabel"};
    ui::Outlet<ui::Label> peakValueLabel{"peakValueLabel"};

private:
    MeasurementType type() const;
    bool isOnScreen() const;
    void showEnableCameraAlert();
    void setDliHours(double hours);
    void applyIlluminanceUnit(IlluminanceUnit unit);

    foundation::Observation coreUpdates_;     // on the engine's centre it was made on
    foundation::Observation cameraAccessKnown_;  // on the default centre
};

// `text` with its first character (grapheme) in upper case, by the rules of the app's language;
// the rest unchanged.
std::string capitalizedFirstCharacter(const std::string& text);

}  // namespace vantelo
