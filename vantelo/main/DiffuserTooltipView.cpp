#include "vantelo/main/DiffuserTooltipView.h"

#include <algorithm>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TouchArea.h"
#include "vantelo/main/LetterSpacing.h"

namespace vantelo {

void DiffuserTooltipView::registerNib() {
    ui::Nib::registerNib("DiffuserTooltipView", [] {
        auto view = std::make_shared<DiffuserTooltipView>(ui::Rect(0, 0, 274, 120));
        view->setBackgroundColor(ui::Color::clearColor());

        auto title = view->titleLabel.connect(std::make_shared<ui::Label>(ui::Rect(16, 16, 242, 40)));
        title->setFont(ui::Font("NunitoSans-SemiBold", 14));
        // The bubble stays white in dark appearance, so the texts keep fixed colours.
        title->setTextColor(ui::Color::blackColor());
        title->setTextAlignment(ui::TextAlignment::center);
        title->setNumberOfLines(0);
        title->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleBottomMargin);
        view->addSubview(title);

        // Clear of the 12-point tip below the bubble.
        auto button = view->primaryButton.connect(std::make_shared<ui::Button>(ui::Rect(16, 64, 242, 36)));
        button->titleLabel()->setFont(ui::Font("NunitoSans-Bold", 14));
        button->setTitleColor(ui::Color::systemOrangeColor(), ui::ControlState::normal);
        ui::reachByFinger(*button);
        button->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleTopMargin);
        view->addSubview(button);
        button->addTarget(view, &DiffuserTooltipView::howToButtonPressed, ui::ControlEvents::touchUpInside);

        return std::vector<std::shared_ptr<ui::View>>{view};
    });
}

namespace {

constexpr double kNibHeight = 120;       // points
constexpr double kSide = 16;             // points, the texts' margin at each side
constexpr double kTipHeight = 12;        // points kept free below the bubble for its tip
constexpr double kCompactTitleTop = 4;   // points
constexpr double kCompactTitleHeight = 20;  // points, one line of the title
constexpr double kCompactButtonGap = 2;     // points below the button, above the tip

}  // namespace

void DiffuserTooltipView::layoutSubviews() {
    ui::View::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    if (bounds.height() >= kNibHeight) return;
    const double width = bounds.width() - 2 * kSide;
    titleLabel->setFrame({kSide, kCompactTitleTop, width, kCompactTitleHeight});
    const double buttonTop = kCompactTitleTop + kCompactTitleHeight;
    primaryButton->setFrame({kSide, buttonTop, width, std::max(0.0, bounds.height() - kTipHeight - kCompactButtonGap - buttonTop)});
    ui::reachByFinger(*primaryButton);
}

void DiffuserTooltipView::didMoveToSuperview() {
    ui::View::didMoveToSuperview();
    titleLabel->setText(foundation::localized("main.diffuser.tooltip.title"));
    primaryButton->setTitle(foundation::localized("generic.learn_more.button"), ui::ControlState::normal);
    applyLetterSpacing(*primaryButton);
}

void DiffuserTooltipView::howToButtonPressed(ui::Button&) {
    ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium).impactOccurred();
    if (auto delegate = tooltipViewDelegate.lock()) {
        delegate->tooltipPrimaryButtonTapped();
    } else {
        // Every presenter sets the delegate; a tap without one does nothing rather than crash.
        foundation::log("⚠️ DiffuserTooltipView: learn more tapped without a delegate");
    }
}

}  // namespace vantelo
