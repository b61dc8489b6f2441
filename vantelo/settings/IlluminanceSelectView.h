#pragma once
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/View.h"

namespace vantelo {

// The settings' row that chooses the illuminance unit: segment 0 foot-candles, segment 1 lux.
// Made from the nib "IlluminanceSelectView"; the choice is stored at once under
// "illuminanceUnit", where the measurement pages follow it.
class IlluminanceSelectView : public ui::View {
public:
    using ui::View::View;

    static void registerNib();

    // Shows the stored unit (an absent or unknown one reads as lux, and is stored so).
    void outletsConnected();
    // Action of `illuminanceSwitch`.
    void settingValueChanged(ui::SegmentedControl& sender);
    // Called by the settings at every layout pass.
    void layoutRow();

    ui::Outlet<ui::Label> illuminanceSwitchLabel{"illuminanceSwitchLabel"};
    ui::Outlet<ui::SegmentedControl> illuminanceSwitch{"illuminanceSwitch"};
};

}  // namespace vantelo
