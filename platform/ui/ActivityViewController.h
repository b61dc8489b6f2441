#pragma once
// The share sheet: the items to share, the activities left out, and the completion a test
// triggers with complete() (a person picking an activity, or cancelling). Its view shows the
// items (outlet "item"), one button per activity that is not left out (outlet "activity", the
// activity's name as title) and "Cancel" (outlet "cancel"), so it shows in the text snapshot
// and a person can share or close it through the window.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class ActivityViewController : public ViewController {
public:
    // Activity types are the platform's identifiers.
    static constexpr const char* airDrop = "com.apple.UIKit.activity.AirDrop";
    static constexpr const char* addToReadingList = "com.apple.UIKit.activity.AddToReadingList";
    static constexpr const char* message = "com.apple.UIKit.activity.Message";
    static constexpr const char* mail = "com.apple.UIKit.activity.Mail";
    static constexpr const char* copyToPasteboard = "com.apple.UIKit.activity.CopyToPasteboard";

    using Completion = std::function<void(std::optional<std::string> activityType, bool completed)>;

    explicit ActivityViewController(std::vector<std::string> activityItems);

    const std::vector<std::string>& activityItems() const { return items_; }
    const std::vector<std::string>& excludedActivityTypes() const { return excluded_; }
    void setExcludedActivityTypes(std::vector<std::string> types) { excluded_ = std::move(types); }
    void setCompletionWithItemsHandler(Completion completion) { completion_ = std::move(completion); }

    // A person sharing through `activityType` (completed) or closing the sheet (none): the sheet
    // is dismissed and the handler runs. Sharing through an excluded activity is refused.
    bool complete(std::optional<std::string> activityType, bool completed);

    void loadView() override;

private:
    std::vector<std::string> items_;
    std::vector<std::string> excluded_;
    Completion completion_;
};

}  // namespace ui
