#pragma once
// A view controller: a screen's logic over its view tree.
//
// The view loads on first access of view(): from the storyboard scene's builder (which builds the
// tree and connects the outlets; every view then gets awakeFromNib) or from loadView(); then
// viewDidLoad() runs once.
//
// Appearance and presentation follow the platform's rules (platform/ui/README.md lists them,
// each with its test):
// - present(): the presented controller loads and gets viewWillAppear inside the call and
//   viewDidAppear on the main queue; a full-screen (or current-context) presentation makes the
//   presenter get viewWillDisappear inside the call and viewDidDisappear later; a sheet, popover,
//   alert or over-context presentation leaves the presenter alone. A controller that already
//   presents something, or whose view is in no window, refuses with a log line.
// - dismiss(): on a controller that presents something, dismisses that (and whatever it
//   presents); otherwise its presenter dismisses it. presentedViewController is cleared at once;
//   the dismissed controllers get viewWillDisappear inside the call (isBeingDismissed true); a
//   presenter that had disappeared gets viewWillAppear inside the call and viewDidAppear on the
//   main queue, after which the completion runs. So a second dismissal chained right after the
//   first closes the presenter as well.
// - Appearance callbacks are forwarded to child controllers whose views are in the parent's view.
// - Presentations are made on the outermost parent (the platform's presentation context).
//
// Subclasses override the callbacks and call the base first. Controllers are shared
// (std::shared_ptr, enable_shared_from_this); a presenter owns what it presents, a parent its
// children; back references are weak. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ModalPresentationStyle.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TraitCollection.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationController;
class PopoverPresentationController;
class Storyboard;
class TabBarController;

enum class AppearanceState { disappeared, appearing, appeared, disappearing };

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    using ViewBuilder = std::function<std::shared_ptr<View>(ViewController&)>;

    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // How many controllers exist now, so that a test can tell a closed screen was freed.
    static std::size_t liveCount();

    // The view, loaded on first access.
    std::shared_ptr<View> view();
    std::shared_ptr<View> viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded();
    // Replaces the view (from loadView or a builder).
    void setView(std::shared_ptr<View> view);

    virtual void loadView();
    virtual void viewDidLoad();
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void viewWillLayoutSubviews();
    virtual void viewDidLayoutSubviews();
    virtual void traitCollectionDidChange(const std::optional<TraitCollection>& previous);
    virtual void awakeFromNib();
    // Before an embed segue adds its destination (during view loading) or a segue presents it.
    virtual void prepare(const StoryboardSegue& segue, const std::shared_ptr<void>& sender);

    TraitCollection traitCollection() const;
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    AppearanceState appearanceState() const { return appearance_; }

    // The storyboard the controller came from, if any.
    std::shared_ptr<Storyboard> storyboard() const { return storyboard_; }
    // Set by storyboards: builds the view tree and connects the outlets when the view loads.
    void setViewBuilder(std::shared_ptr<Storyboard> storyboard, ViewBuilder builder);

    // Containment.
    std::shared_ptr<ViewController> parent() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    // Adds a child; calls willMove(toParent: this) on it. The caller adds its view and calls
    // didMoveToParent.
    void addChild(const std::shared_ptr<ViewController>& child);
    // Calls didMoveToParent(nullptr) after removing; the caller calls willMoveToParent(nullptr)
    // and removes the view.
    void removeFromParent();
    virtual void willMoveToParent(const std::shared_ptr<ViewController>& parent);
    virtual void didMoveToParent(const std::shared_ptr<ViewController>& parent);
    // An embed segue: prepare(segue), then the destination becomes a child whose view fills
    // `container`. Storyboard builders call it while the view loads.
    void performEmbedSegue(const std::string& identifier, const std::shared_ptr<ViewController>& destination,
                           const std::shared_ptr<View>& container);

    // Presentation.
    void present(const std::shared_ptr<ViewController>& controller, bool animated,
                 std::function<void()> completion = {});
    void dismiss(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
    // The style in force (automatic resolved).
    virtual ModalPresentationStyle effectivePresentationStyle() const;
    bool isModalInPresentation() const { return modalInPresentation_; }
    void setModalInPresentation(bool modal) { modalInPresentation_ = modal; }
    // Made for popover presentations (action sheets, share sheets).
    std::shared_ptr<PopoverPresentationController> popoverPresentationController();
    // A person swiping a sheet down: dismisses unless modal in presentation or full screen.
    bool dismissInteractively();

    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Appearance transitions, for containers: appearing or disappearing begins (the will
    // callback) and ends (the did callback); forwarded to children whose views are in this view.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }

    // The controller's class name, for reports and the text snapshot.
    std::string typeName() const;

protected:
    // The outermost parent: where presentations are made.
    std::shared_ptr<ViewController> presentationHost();
    std::shared_ptr<const ViewController> presentationHost() const;

private:
    friend class View;
    friend class Window;

    bool isInWindow() const;
    void finishDismissal(std::vector<std::shared_ptr<ViewController>> stack,
                         std::shared_ptr<ViewController> presenter, bool presenterAppearing,
                         std::function<void()> completion);

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    std::shared_ptr<Storyboard> storyboard_;
    ViewBuilder builder_;
    std::string title_;
    AppearanceState appearance_ = AppearanceState::disappeared;
    bool animatedTransition_ = false;

    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;

    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool coveredByPresentation_ = false;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::automatic;
    bool modalInPresentation_ = false;
    std::shared_ptr<PopoverPresentationController> popover_;
    std::weak_ptr<Window> window_;  // the window a presented controller is shown in
};

}  // namespace ui
