#include "vantelo/settings/SelectWorkflowView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"

namespace vantelo {
namespace {

constexpr double kWidth = 327;  // points; the row takes its container's size when placed
constexpr double kHeight = 56;

// The row's button covers the row and holds its icon, title and badge, so that a finger on the
// title taps the row. It shows no text of its own: what a person reads is the row's title.
class RowButton : public ui::Button {
public:
    using ui::Button::Button;
    std::optional<ui::SnapshotText> snapshotText() override { return std::nullopt; }
};

}  // namespace

void SelectWorkflowView::registerNib() {
    ui::Nib::registerNib("SelectWorkflowView", [] {
        using ui::AutoresizingMask;
        auto row = std::make_shared<SelectWorkflowView>(ui::Rect(0, 0, kWidth, kHeight));
        row->setBackgroundColor(ui::Color::white(1, 0.12));

        auto button = row->selectWorkflowButton.connect(std::make_shared<RowButton>(ui::Rect(0, 0, kWidth, kHeight)));
        button->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        row->addSubview(button);
        button->addTarget(row, &SelectWorkflowView::selectWorkflowButtonTapped, ui::ControlEvents::touchUpInside);

        auto icon = row->workflowIcon.connect(std::make_shared<ui::ImageView>(ui::Rect(16, 14, 28, 28)));
        button->addSubview(icon);
        auto label = row->workflowLabel.connect(std::make_shared<ui::Label>(ui::Rect(56, 8, kWidth - 96, kHeight - 16)));
        label->setFont(ui::Font("NunitoSans-Bold", 16));
        label->setTextColor(ui::Color::whiteColor());
        label->setNumberOfLines(2);
        label->setAutoresizingMask(AutoresizingMask::flexibleWidth);
        button->addSubview(label);
        auto badge = row->sprinkles.connect(std::make_shared<ui::ImageView>(ui::Image::named("sprinkle")));
        badge->setFrame({kWidth - 32, 20, 16, 16});
        badge->setAutoresizingMask(AutoresizingMask::flexibleLeftMargin);
        badge->setHidden(true);
        button->addSubview(badge);
        return std::vector<std::shared_ptr<ui::View>>{row};
    });
}

void SelectWorkflowView::configure(const std::string& title, const std::string& newKey, const std::string& iconName,
                                   bool badge) {
    workflowLabel->setText(title);
    workflowIcon->setImage(ui::Image::named(iconName));
    key = newKey;
    sprinkles->setHidden(!badge);
}

void SelectWorkflowView::selectWorkflowButtonTapped(ui::Button&) {
    if (auto delegate = selectWorkflowViewDelegate.lock()) {
        delegate->workflowSelected(key);
    } else {
        // The settings screen sets itself on every row; a row without it does nothing.
        foundation::log("⚠️ SelectWorkflowView: row \"" + key + "\" tapped without a delegate");
    }
}

}  // namespace vantelo
