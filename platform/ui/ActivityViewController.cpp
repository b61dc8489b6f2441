/*
 * The share sheet's controller and view. `complete` refuses an excluded activity. Otherwise it
 * dismisses the sheet and calls the completion handler. `loadView` builds a ShareSheetView holding
 * one label per item, one button per activity not excluded, and Cancel. Every button reaches the
 * controller only through a weak reference and ends in `complete`. The view stacks its rows
 * against the bottom of its safe area, letting labels grow to fit their text.
 */
#include "platform/ui/ActivityViewController.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"

namespace ui {
namespace {

// The height of each row as first built, and the least height layout gives a row.
constexpr double sheetRowHeight = 44;  // points

// The activities the sheet offers, in the order it lists them, with the names it shows.
const std::pair<const char*, const char*> offeredActivities[] = {
    {ActivityViewController::airDrop, "AirDrop"},
    {ActivityViewController::message, "Message"},
    {ActivityViewController::mail, "Mail"},
    {ActivityViewController::copyToPasteboard, "Copy"},
    {ActivityViewController::addToReadingList, "Add to Reading List"},
};

}  // namespace

ActivityViewController::ActivityViewController(std::vector<std::string> activityItems)
    : items_(std::move(activityItems)) {}

bool ActivityViewController::complete(std::optional<std::string> activityType, bool completed) {
    // Only a named activity is checked, so a cancel (nullopt) always goes through. A refusal
    // returns false without dismissing or calling the handler.
    if (activityType && std::find(excluded_.begin(), excluded_.end(), *activityType) != excluded_.end()) return false;
    // Keeps this controller alive across `dismiss` and the handler call, even if dismissing drops
    // every other reference to it.
    auto self = shared_from_this();
    dismiss(true);
    if (completion_) completion_(std::move(activityType), completed);
    return true;
}

namespace {

// The sheet's rows (the items shared, then the activities and Cancel) one below the other along
// the bottom of the view's own safe area, within the screen's side margins: a shared text takes
// the lines it needs.
class ShareSheetView final : public View {
public:
    using View::View;

    void didMoveToWindow() override {
        View::didMoveToWindow();
        // Lays out again once the view is in a window, whose safe area it then uses.
        setNeedsLayout();
    }

    void layoutSubviews() override {
        View::layoutSubviews();
        const Rect safe = bounds().inset(safeAreaInsets());
        const double x = safe.minX() + sideMargin;
        // Clamped at zero when the safe area is narrower than the two margins.
        const double width = std::max(0.0, safe.width() - 2 * sideMargin);
        const auto rows = subviews();
        std::vector<double> heights;
        double total = 0;
        for (const auto& row : rows) {
            double height = sheetRowHeight;
            // Labels grow to the height their text needs at the row width; buttons keep 44 points.
            if (auto label = std::dynamic_pointer_cast<Label>(row)) height = std::max(height, label->sizeThatFits({width, 1e6}).height);
            heights.push_back(height);
            total += height;
        }
        // Bottom-aligned: with a safe area from 0 to 600 and three 44-point rows, the first row
        // starts at 468. Rows taller than the safe area start at its top and run past its bottom.
        double y = std::max(safe.minY(), safe.maxY() - total);
        for (std::size_t i = 0; i < heights.size(); ++i) {
            rows[i]->setFrame({x, y, width, heights[i]});
            y += heights[i];
        }
    }

private:
    static constexpr double sideMargin = 16;  // points
};

}  // namespace

void ActivityViewController::loadView() {
    // These frames are only a starting point, stacked from mid-screen; `layoutSubviews` replaces
    // them.
    const Rect screen = Screen::main().bounds();
    auto root = std::make_shared<ShareSheetView>(screen);
    root->setBackgroundColor(Color::white(0, 0.2));
    const double width = screen.width();
    double y = screen.height() / 2;
    for (const auto& item : items_) {
        auto label = std::make_shared<Label>(Rect(0, y, width, sheetRowHeight));
        label->setOutletName("item");
        label->setNumberOfLines(0);
        label->setText(item);
        root->addSubview(label);
        y += sheetRowHeight;
    }
    const auto addButton = [&](const std::string& title, const char* outlet, std::function<void(ActivityViewController&)> tapped) {
        auto button = std::make_shared<Button>(Rect(0, y, width, sheetRowHeight));
        button->setTitle(title, ControlState::normal);
        button->setOutletName(outlet);
        // Weak, so the buttons do not keep the controller alive.
        auto weakSelf = foundation::weakFrom(this);
        button->addAction(ControlEvents::touchUpInside, [weakSelf, tapped](Control&) {
            if (auto self = weakSelf.lock()) tapped(*self);
        });
        root->addSubview(button);
        y += sheetRowHeight;
    };
    for (const auto& [type, name] : offeredActivities) {
        // Exclusions are read only when the view loads; types excluded later keep their buttons,
        // but `complete` still refuses them.
        if (std::find(excluded_.begin(), excluded_.end(), type) != excluded_.end()) continue;
        const std::string activity = type;
        addButton(name, "activity", [activity](ActivityViewController& sheet) {
            // Copy puts only the first item on the pasteboard; with no items nothing is copied,
            // but the sheet still completes.
            if (activity == copyToPasteboard && !sheet.items_.empty()) Pasteboard::general().setString(sheet.items_.front());
            sheet.complete(activity, true);
        });
    }
    // Cancel reports no activity and `completed` false.
    addButton("Cancel", "cancel", [](ActivityViewController& sheet) { sheet.complete(std::nullopt, false); });
    setView(root);
}

}  // namespace ui
