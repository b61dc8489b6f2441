#pragma once
// Operations every screen has: a busy overlay, a keyboard dismissal target, a page of the maker's
// site in the in-app browser, and presentation on the topmost controller (PresentOnTopmost.h).
#include <functional>
#include <memory>
#include <string>

#include "vantelo/services/PresentOnTopmost.h"

namespace ui {
class ViewController;
}

namespace vantelo {

// Covers `controller`'s view with a SpinnerViewController child. The returned closure removes it;
// it may be called from any thread (it hops to the main queue) and more than once.
std::function<void()> showSpinner(ui::ViewController& controller);

// Ends editing in the controller's view, whatever a text field's delegate says (the target of
// tap recognisers).
void dismissKeyboard(ui::ViewController& controller);

// The maker's site root, then `path`, then "?utm_source=vantelo&utm_medium=ios&utm_campaign="
// and `campaign`. The path always starts with "/" and characters that would leave the path, like
// those of the campaign that would leave the query value, are percent-encoded, so a path cannot
// point the browser at another host.
std::string sitePageUrl(const std::string& path, const std::string& campaign);
// Opens sitePageUrl in the in-app browser (reader mode when available, collapsing bars),
// presented animated over the current context by `controller`.
void openSitePage(ui::ViewController& controller, const std::string& path, const std::string& campaign);

// The scene `identifier` of `storyboard` when it is registered. Screens that are not built yet are
// a programming error in development builds; elsewhere the control that asked for one writes a
// diagnostic line and does nothing.
std::shared_ptr<ui::ViewController> screenFromStoryboard(const std::string& storyboard, const std::string& identifier);
// Presents `screen` (when there is one) from `presenter` as screens present other screens:
// animated, full screen on a short screen (below 600 points), otherwise in its own style.
void presentModally(ui::ViewController& presenter, const std::shared_ptr<ui::ViewController>& screen);
// The developer screen, always full screen.
void presentDeveloperScreen(ui::ViewController& presenter);

}  // namespace vantelo
