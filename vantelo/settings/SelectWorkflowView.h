#pragma once
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Outlet.h"
#include "platform/ui/View.h"
#include "vantelo/settings/SelectWorkflowViewDelegate.h"

namespace vantelo {

// One row of the settings that starts something (a screen, a link, a mail): an icon, a title and
// a badge that marks the row as new. Made from the nib "SelectWorkflowView"; the row's button
// covers it whole and is reachable by the row's title.
class SelectWorkflowView : public ui::View {
public:
    using ui::View::View;

    static void registerNib();

    void configure(const std::string& title, const std::string& key, const std::string& iconName, bool badge);
    // Action of `selectWorkflowButton`.
    void selectWorkflowButtonTapped(ui::Button& sender);

    std::weak_ptr<SelectWorkflowViewDelegate> selectWorkflowViewDelegate;
    std::string key;

    ui::Outlet<ui::ImageView> sprinkles{"sprinkles"};
    ui::Outlet<ui::Label> workflowLabel{"workflowLabel"};
    ui::Outlet<ui::Button> selectWorkflowButton{"selectWorkflowButton"};
    ui::Outlet<ui::ImageView> workflowIcon{"workflowIcon"};
};

}  // namespace vantelo
