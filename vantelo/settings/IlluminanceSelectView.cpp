#include "vantelo/settings/IlluminanceSelectView.h"

#include <algorithm>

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
constexpr double kUnitRowHeight = 56;          // points
constexpr double kUnitLabelTop = 8;            // points
constexpr double kUnitLabelHeight = 40;        // points: two lines
constexpr double kUnitSwitchTop = 12;          // points

}  // namespace

void IlluminanceSelectView::registerNib() {
    ui::Nib::registerNib("IlluminanceSelectView", [] {
        using ui::AutoresizingMask;
        constexpr double width = 327;  // points; the row takes its container's size when placed
        auto row = std::make_shared<IlluminanceSelectView>(ui::Rect(0, 0, width, kUnitRowHeight));
        row->setBackgroundColor(ui::Color::white(1, 0.12));
        auto label = row->illuminanceSwitchLabel.connect(
            std::make_shared<ui::Label>(ui::Rect(kUnitRowMargin, kUnitLabelTop, width - 2 * kUnitRowMargin - kUnitLabelGap - kUnitSwitchWidth, kUnitLabelHeight)));
        label->setFont(ui::Font("NunitoSans-Bold", 16));
        label->setTextColor(ui::Color::whiteColor());
        label->setNumberOfLines(2);
        label->setAutoresizingMask(AutoresizingMask::flexibleWidth);
        row->addSubview(label);
        auto segments = row->illuminanceSwitch.connect(
            std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"", ""},
                                                  ui::Rect(width - kUnitRowMargin - kUnitSwitchWidth, kUnitSwitchTop, kUnitSwitchWidth, 32)));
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
    illuminanceSwitchLabel->setText(foundation::localized("settings.illuminance_switch.label"));
    illuminanceSwitch->setTitle(foundation::localized("generic.foot_candle.short_text"), 0);
    illuminanceSwitch->setTitle(foundation::localized("generic.lux.full_text"), 1);
    const ui::Rect label = illuminanceSwitchLabel->frame();
    const ui::Rect segments = illuminanceSwitch->frame();
    // Where the label's two lines beside the switch cannot hold it (a word of it wider than the
    // room), the label takes the row's width and the switch lies below it; the row grows to hold
    // both, and the settings' column moves what follows down.
    const double beside = width - label.minX() - kUnitLabelGap - switchWidth - kUnitRowMargin;
    constexpr double unbounded = 1e9;  // points
    illuminanceSwitchLabel->setNumberOfLines(0);
    const bool fitsBeside = illuminanceSwitchLabel->sizeThatFits({beside, unbounded}).height <= kUnitLabelHeight;
    double rowHeight = kUnitRowHeight;
    if (fitsBeside) {
        illuminanceSwitchLabel->setNumberOfLines(2);
        illuminanceSwitchLabel->setFrame({label.minX(), kUnitLabelTop, beside, kUnitLabelHeight});
        illuminanceSwitch->setFrame({width - kUnitRowMargin - switchWidth, kUnitSwitchTop, switchWidth, segments.height()});
    } else {
        const double across = width - label.minX() - kUnitRowMargin;
        const double labelHeight = std::max(kUnitLabelHeight, illuminanceSwitchLabel->sizeThatFits({across, unbounded}).height);
        illuminanceSwitchLabel->setFrame({label.minX(), kUnitLabelTop, across, labelHeight});
        const double switchTop = kUnitLabelTop + labelHeight + kUnitLabelGap;
        illuminanceSwitch->setFrame({width - kUnitRowMargin - switchWidth, switchTop, switchWidth, segments.height()});
        rowHeight = switchTop + segments.height() + kUnitSwitchTop;
    }
    if (auto holder = superview(); holder && holder->frame().height() != rowHeight) {
        const ui::Rect place = holder->frame();
        holder->setFrame({place.minX(), place.minY(), place.width(), rowHeight});
        if (auto column = holder->superview()) column->setNeedsLayout();
    }
    layer().setCornerRadius(10);
    Util::addShadow(shared_from_this());
}

}  // namespace vantelo
