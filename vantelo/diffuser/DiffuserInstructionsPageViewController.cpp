/*
 * Pages through the four paper-diffuser instruction pages. The constructor loads headings,
 * subheadings and texts for pages 1 to 4 into parallel vectors. makeInstructionsPage builds a
 * fresh content page from them for a zero-based index, and the before and after data-source calls
 * step that index by one, getting null past either end. When a swipe completes, currentIndex is
 * taken from the page now shown and the delegate is told. Every marker in a page text becomes an
 * inline icon.
 */
#include "vantelo/diffuser/DiffuserInstructionsPageViewController.h"

#include <string_view>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/WeakFrom.h"
#include "platform/ui/Image.h"
#include "platform/ui/Storyboard.h"
#include "vantelo/diffuser/DiffuserContentViewController.h"

namespace vantelo {
namespace {

// The heading of the first three pages, looked up once per run.
foundation::SharedInstance<std::string> sharedHeading([] {
    return std::make_shared<std::string>(foundation::localized("diffuser.flow.page1to3.heading"));
});

}  // namespace

DiffuserInstructionsPageViewController::DiffuserInstructionsPageViewController() {
    const std::string& firstHeadings = sharedHeading.get();
    // Pages 0 to 2 share one heading and page 3 has its own; this vector's size of four bounds
    // every page index.
    pageHeadings = {firstHeadings, firstHeadings, firstHeadings, foundation::localized("diffuser_detection.heading")};
    // The keys are one-based: page 1 gives "diffuser.flow.page1.subheading", which is stored at
    // index 0.
    for (int page = 1; page <= 4; ++page) {
        const std::string prefix = "diffuser.flow.page" + std::to_string(page);
        pageSubheadings.push_back(foundation::localized(prefix + ".subheading"));
        pageTexts.push_back(foundation::localized(prefix + ".text"));
    }
}

void DiffuserInstructionsPageViewController::viewDidLoad() {
    ui::PageViewController::viewDidLoad();
    // The pager is its own data source and delegate; it is passed as weak references.
    setDataSource(std::weak_ptr<ui::PageViewControllerDataSource>(foundation::weakFrom(this)));
    setDelegate(std::weak_ptr<ui::PageViewControllerDelegate>(foundation::weakFrom(this)));
    // Starts on page 0, which matches currentIndex's initial value of 0.
    setViewControllers({std::shared_ptr<ui::ViewController>(makeInstructionsPage(0))}, NavigationDirection::forward, true);
}

std::shared_ptr<DiffuserContentViewController> DiffuserInstructionsPageViewController::makeInstructionsPage(int i) {
    // An index out of range returns null, which tells the page view there is no page in that
    // direction, for example before page 0 or after page 3.
    if (i < 0 || i >= static_cast<int>(pageHeadings.size())) return nullptr;
    const auto index = static_cast<std::size_t>(i);
    auto page = storyboard()->instantiate<DiffuserContentViewController>("DiffuserContentViewController");
    page->heading = pageHeadings[index];
    // Guarded in case the subheading or text lists are shorter than the headings; a missing entry
    // becomes empty.
    page->subheading = index < pageSubheadings.size() ? pageSubheadings[index] : std::string();
    page->text = attributedInstructionsText(index < pageTexts.size() ? pageTexts[index] : std::string());
    page->index = i;
    return page;
}

std::shared_ptr<ui::ViewController> DiffuserInstructionsPageViewController::viewControllerBefore(ui::PageViewController&,
                                                                                                ui::ViewController& page) {
    // A page of another type has no index, so no neighbour is given.
    auto* content = dynamic_cast<DiffuserContentViewController*>(&page);
    return content ? makeInstructionsPage(content->index - 1) : nullptr;
}

std::shared_ptr<ui::ViewController> DiffuserInstructionsPageViewController::viewControllerAfter(ui::PageViewController&,
                                                                                               ui::ViewController& page) {
    auto* content = dynamic_cast<DiffuserContentViewController*>(&page);
    return content ? makeInstructionsPage(content->index + 1) : nullptr;
}

void DiffuserInstructionsPageViewController::didFinishAnimating(ui::PageViewController&, bool,
                                                                const std::vector<std::shared_ptr<ui::ViewController>>&,
                                                                bool completed) {
    // A swipe that was abandoned keeps the old page and the old index.
    if (!completed || viewControllers().empty()) return;
    auto content = std::dynamic_pointer_cast<DiffuserContentViewController>(viewControllers().front());
    if (!content) return;
    currentIndex = content->index;
    if (auto delegate = diffuserInstructionsDelegate.lock()) delegate->pageDidChange();
}

ui::AttributedString DiffuserInstructionsPageViewController::attributedInstructionsText(const std::string& text) {
    // For example, "a(!)b(!)" becomes "a", icon, "b", icon, then an empty run.
    const std::string_view marker = RECOMMENDED_MARKER;
    std::size_t at = text.find(marker);
    if (at == std::string::npos) return ui::AttributedString(text);
    // The icon is 16 points square and lowered by 2 points to sit on the text line.
    const ui::TextAttachment icon{ui::Image::named("diffuser-recommended"), {0, -2, 16, 16}};
    ui::AttributedString result(text.substr(0, at));
    while (at != std::string::npos) {
        const std::size_t from = at + marker.size();
        // Each round appends an icon, then the text up to the next marker, or to the end when no
        // marker is left.
        at = text.find(marker, from);
        result.append(ui::AttributedString::withAttachment(icon));
        result.append(ui::AttributedString(text.substr(from, at == std::string::npos ? std::string::npos : at - from)));
    }
    return result;
}

}  // namespace vantelo
