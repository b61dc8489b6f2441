#include "vantelo/settings/IlluminanceSelectView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Nib.h"
#include "platform/ui/SelectionFeedbackGenerator.h"
#include "platform/ui/TouchArea.h"
#include "vantelo/services/Util.h"
#include "vantelo/support/IlluminanceUnit.h"
#include "vantelo/support/SettingsKeys.h"
#include "vantelo/support/UserDefaultsAccessors.h"

namespace vantelo {
namespace {

constexpr double kUnitRowMargin = 16;          // points
constexpr double kUnitLabelGap = 8;      // points
constexpr double kUnitSwitchWidth = 136;       // points
constexpr double kNarrowUnitSwitchWidth = 96;  // points
constexpr double kNarrowUnitRowWidth = 300;    // points: narrower than a 4.7-inch phone's row

}  // namespace

void IlluminanceSelectView::registerNib() {
    ui::Nib::registerNib("IlluminanceSelectView", [] {
        using ui::AutoresizingMask;
        constexpr double width = 327;  // points; the row takes its container's size when placed
        auto row = std::make_shared<IlluminanceSelectView>(ui::Rect(0, 0, width, 56));
        row->setBackgroundColor(ui::Color::white(1, 0.12));
        auto label = row->illuminanceSwitchLabel.connect(
            std::make_shared<ui::Label>(ui::Rect(kUnitRowMargin, 8, width - 2 * kUnitRowMargin - kUnitLabelGap - kUnitSwitchWidth, 40)));
        label->setFont(ui::Font("NunitoSans-Bold", 16));
        label->setTextColor(ui::Color::whiteColor());
        label->setNumberOfLines(2);
        label->setAutoresizingMask(AutoresizingMask::flexibleWidth);
        row->addSubview(label);
        auto segments = row->illuminanceSwitch.connect(
            std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"", ""},
                                                  ui::Rect(width - kUnitRowMargin - kUnitSwitchWidth, 12, kUnitSwitchWidth, 32)));
        segments->setAutoresizingMask(AutoresizingMask::flexibleLeftMargin);
        ui::reachByFinger(*segments);
        row->addSubview(segments);
        segments->addTarget(row, &IlluminanceSelectView::settingValueChanged, ui::ControlEvents::valueChanged);
        row->outletsConnected();
        return std::vector<std::shared_ptr<ui::View>>{row};
    });
}

void IlluminanceSelectView::outletsConnected() {
    illuminanceSwitch->setSelectedSegmentIndex(rawValue(UserDefaultsAccessors::illuminanceUnit()));
    illuminanceSwitch->layoutIfNeeded();
}

void IlluminanceSelectView::settingValueChanged(ui::SegmentedControl& sender) {
    ui::SelectionFeedbackGenerator().selectionChanged();
    const int segment = sender.selectedSegmentIndex();
    if (segment != 0 && segment != 1) return;  // nothing selected: keep the stored unit
    foundation::UserDefaults::standard().setInteger(SettingsKey::illuminanceUnit, segment == 1 ? 1 : 0);
}

void IlluminanceSelectView::layoutRow() {
    // On a narrow row (a 4-inch phone) the two short unit names make do with a narrower switch,
    // so the label keeps room for its longest word.
    const double width = bounds().width();
    const double switchWidth = width < kNarrowUnitRowWidth ? kNarrowUnitSwitchWidth : kUnitSwitchWidth;
    const ui::Rect label = illuminanceSwitchLabel->frame();
    illuminanceSwitchLabel->setFrame({label.minX(), label.minY(), width - label.minX() - kUnitLabelGap - switchWidth - kUnitRowMargin,
                                      label.height()});
    const ui::Rect segments = illuminanceSwitch->frame();
    illuminanceSwitch->setFrame({width - kUnitRowMargin - switchWidth, segments.minY(), switchWidth, segments.height()});
    layer().setCornerRadius(10);
    Util::addShadow(shared_from_this());
    illuminanceSwitchLabel->setText(foundation::localized("settings.illuminance_switch.label"));
    illuminanceSwitch->setTitle(foundation::localized("generic.foot_candle.short_text"), 0);
    illuminanceSwitch->setTitle(foundation::localized("generic.lux.full_text"), 1);
}

}  // namespace vantelo
