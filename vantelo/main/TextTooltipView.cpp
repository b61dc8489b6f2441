#include "vantelo/main/TextTooltipView.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"

namespace vantelo {

void TextTooltipView::registerNib() {
    ui::Nib::registerNib("TextTooltipView", [] {
        auto view = std::make_shared<TextTooltipView>(ui::Rect(0, 0, 200, 60));
        view->setBackgroundColor(ui::Color::clearColor());

        // The bottom 12 points are the tip's.
        auto label = view->textLabel.connect(std::make_shared<ui::Label>(ui::Rect(16, 0, 168, 48)));
        label->setFont(ui::Font("NunitoSans-SemiBold", 14));
        // The bubble stays white in dark appearance, so the text keeps a fixed dark colour.
        label->setTextColor(ui::Color::blackColor());
        label->setTextAlignment(ui::TextAlignment::center);
        // A text wider than the room its tooltip has goes on to a second line.
        label->setNumberOfLines(2);
        label->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);
        view->addSubview(label);
        return std::vector<std::shared_ptr<ui::View>>{view};
    });
}

}  // namespace vantelo
