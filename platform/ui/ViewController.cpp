/*
 * Gives a controller its root view, which is built lazily, and tracks the appearance state of that
 * view, passing it on to child controllers. It also handles adding and removing child controllers
 * and presenting or dismissing modally. Presentation state lives on the presentation host, which
 * is the topmost ancestor, so any child answers for its root. present and dismiss change links and
 * begin appearance transitions at once. They post the end of those transitions, and the caller's
 * completion, to the main run loop, so callbacks arrive in will-then-did order across a turn of
 * the loop.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <atomic>
#include <typeinfo>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/PresentationRecorder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TypeName.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
// Atomic for a controller freed by a completion on another queue.
std::atomic<std::size_t> liveControllers{0};
}  // namespace

// The constructor and destructor keep the count that liveCount reports, so a test can check that a
// closed screen's controllers were freed.
ViewController::ViewController() { ++liveControllers; }
ViewController::~ViewController() { --liveControllers; }

std::size_t ViewController::liveCount() { return liveControllers.load(); }

// View loading -----------------------------------------------------------------------------------

std::shared_ptr<View> ViewController::view() {
    loadViewIfNeeded();
    return view_;
}

void ViewController::loadViewIfNeeded() {
    // loadingView_ stops re-entry: a view() call made from loadView or the builder returns the
    // current view_, possibly null, instead of loading again. shared_from_this requires the
    // controller to be held by a shared_ptr and keeps it alive through the callbacks.
    if (view_ || loadingView_) return;
    auto self = shared_from_this();
    loadingView_ = true;
    if (builder_) {
        auto built = builder_(*this);
        // A builder that returns null still yields a screen-sized plain view, and the built tree
        // is then awoken as an interface file.
        setView(built ? built : std::make_shared<View>(Screen::main().bounds()));
        Nib::awake(*view_);
    } else {
        loadView();
    }
    // A loadView override that sets no view gets the same screen-sized default.
    if (!view_) setView(std::make_shared<View>(Screen::main().bounds()));
    loadingView_ = false;
    viewDidLoad();
}

void ViewController::setView(std::shared_ptr<View> view) {
    // Clears the old view's back-link so it no longer reports this controller as its owner.
    if (view_) view_->owningController_.reset();
    view_ = std::move(view);
    if (view_) view_->owningController_ = weak_from_this();
}

void ViewController::setViewBuilder(std::shared_ptr<Storyboard> storyboard, ViewBuilder builder) {
    storyboard_ = std::move(storyboard);
    builder_ = std::move(builder);
}

void ViewController::loadView() { setView(std::make_shared<View>(Screen::main().bounds())); }
void ViewController::viewDidLoad() {}
void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}
void ViewController::viewWillLayoutSubviews() {}
void ViewController::viewDidLayoutSubviews() {}
void ViewController::traitCollectionDidChange(const std::optional<TraitCollection>&) {}
void ViewController::awakeFromNib() {}
void ViewController::prepare(const StoryboardSegue&, const std::shared_ptr<void>&) {}

TraitCollection ViewController::traitCollection() const { return TraitCollection::current(); }

std::string ViewController::typeName() const { return shortTypeName(typeid(*this)); }

// Appearance -------------------------------------------------------------------------------------

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // A repeated begin in the same direction is ignored: calling begin(true) twice sends
    // viewWillAppear once.
    if (appearing && (appearance_ == AppearanceState::appeared || appearance_ == AppearanceState::appearing)) return;
    if (!appearing && (appearance_ == AppearanceState::disappeared || appearance_ == AppearanceState::disappearing)) return;
    auto self = shared_from_this();
    appearance_ = appearing ? AppearanceState::appearing : AppearanceState::disappearing;
    animatedTransition_ = animated;
    if (appearing) {
        loadViewIfNeeded();
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    // Iterates over a copy, because the callbacks may add or remove children.
    const auto children = children_;
    for (const auto& child : children) {
        auto childView = child->viewIfLoaded();
        // Only children whose loaded view lies inside this controller's view are forwarded to. A
        // child with no loaded view is skipped and is not loaded.
        if (childView && view_ && childView->isDescendant(*view_)) child->beginAppearanceTransition(appearing, animated);
    }
}

// Acts only mid-transition. Otherwise it returns without calling the did-callback or touching
// children.
void ViewController::endAppearanceTransition() {
    auto self = shared_from_this();
    if (appearance_ == AppearanceState::appearing) {
        appearance_ = AppearanceState::appeared;
        viewDidAppear(animatedTransition_);
    } else if (appearance_ == AppearanceState::disappearing) {
        appearance_ = AppearanceState::disappeared;
        viewDidDisappear(animatedTransition_);
    } else {
        return;
    }
    const auto children = children_;
    for (const auto& child : children) {
        // Ends only the children that a begin put mid-transition.
        if (child->appearance_ == AppearanceState::appearing || child->appearance_ == AppearanceState::disappearing) {
            child->endAppearanceTransition();
        }
    }
}

// Containment ------------------------------------------------------------------------------------

void ViewController::addChild(const std::shared_ptr<ViewController>& child) {
    // Ignores null, self and a current child. A child of another parent is removed from it first,
    // which may make it disappear.
    if (!child || child.get() == this || child->parent().get() == this) return;
    if (child->parent()) child->removeFromParent();
    auto self = shared_from_this();
    // Calls willMoveToParent before linking. didMoveToParent is left to the caller, after the
    // child's view is placed (see performEmbedSegue).
    child->willMoveToParent(self);
    children_.push_back(child);
    child->parent_ = self;
}

void ViewController::removeFromParent() {
    auto former = parent();
    if (!former) return;
    auto self = shared_from_this();
    // Removing a visible child of a forwarding parent runs a whole non-animated disappearance
    // before unlinking.
    if (former->shouldAutomaticallyForwardAppearanceMethods() &&
        (appearance_ == AppearanceState::appeared || appearance_ == AppearanceState::appearing)) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
    auto& siblings = former->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    parent_.reset();
    didMoveToParent(nullptr);
}

void ViewController::willMoveToParent(const std::shared_ptr<ViewController>&) {}

// Forwards appearance to a newly added child. If the parent has appeared, the child gets a full
// appear. If the parent is appearing, the child gets only a begin, which the parent's
// endAppearanceTransition later completes.
void ViewController::didMoveToParent(const std::shared_ptr<ViewController>& parent) {
    if (!parent || !parent->shouldAutomaticallyForwardAppearanceMethods()) return;
    auto parentView = parent->viewIfLoaded();
    // The child's view must already be inside the parent's view, so add the subview before calling
    // this.
    if (!view_ || !parentView || !view_->isDescendant(*parentView)) return;
    if (parent->appearance_ == AppearanceState::appeared) {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    } else if (parent->appearance_ == AppearanceState::appearing) {
        beginAppearanceTransition(true, false);
    }
}

void ViewController::performEmbedSegue(const std::string& identifier, const std::shared_ptr<ViewController>& destination,
                                       const std::shared_ptr<View>& container) {
    if (!destination || !container) return;
    auto self = shared_from_this();
    // prepare runs before the destination is added as a child and before its view loads.
    prepare(StoryboardSegue(identifier, self, destination), nullptr);
    addChild(destination);
    auto childView = destination->view();
    // The child's view fills the container and, with flexible width and height, follows the
    // container's later resizes.
    childView->setFrame(container->bounds());
    childView->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
    container->addSubview(childView);
    destination->didMoveToParent(self);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Walks up from the parent, nearest first, so the controller itself is never returned.
    for (auto c = parent(); c; c = c->parent()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) return nav;
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto c = parent(); c; c = c->parent()) {
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(c)) return tabs;
    }
    return nullptr;
}

// Presentation -----------------------------------------------------------------------------------

std::shared_ptr<ViewController> ViewController::presentationHost() {
    // The topmost ancestor: presentation links are kept there, whichever child is asked.
    auto host = shared_from_this();
    while (auto up = host->parent()) host = up;
    return host;
}

std::shared_ptr<const ViewController> ViewController::presentationHost() const {
    auto host = shared_from_this();
    while (auto up = host->parent()) host = up;
    return host;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const { return presentationHost()->presented_; }

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    return presentationHost()->presenting_.lock();
}

ModalPresentationStyle ViewController::effectivePresentationStyle() const {
    // automatic resolves to pageSheet, and every other style stands as set.
    return presentationStyle_ == ModalPresentationStyle::automatic ? ModalPresentationStyle::pageSheet
                                                                    : presentationStyle_;
}

std::shared_ptr<PopoverPresentationController> ViewController::popoverPresentationController() {
    // Made on first request and kept afterwards.
    if (!popover_) popover_ = std::make_shared<PopoverPresentationController>();
    return popover_;
}

bool ViewController::isInWindow() const {
    auto host = presentationHost();
    return host->view_ && host->view_->window();
}

void ViewController::present(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion) {
    foundation::assertMainQueue("ViewController::present");
    if (!controller) return;
    auto host = presentationHost();
    // A host presents one controller at a time. A second request is logged and dropped, and its
    // completion never runs.
    if (host->presented_) {
        foundation::log("Attempt to present " + controller->typeName() + " on " + host->typeName() +
                        " which is already presenting " + host->presented_->typeName());
        return;
    }
    // Refuses a controller that is already presented, is a child, or is the host itself.
    if (controller->presenting_.lock() || controller->parent() || controller == host) {
        foundation::log("Attempt to present " + controller->typeName() + " which is already shown");
        return;
    }
    // The host's view must be in a window, because the window sizes and shows the presented view.
    auto window = host->view_ ? host->view_->window() : nullptr;
    if (!window) {
        foundation::log("Attempt to present " + controller->typeName() + " on " + host->typeName() +
                        " whose view is not in the window hierarchy");
        return;
    }
    const ModalPresentationStyle style = controller->effectivePresentationStyle();
    const bool covers = coversPresenter(style);
    // Links are set before the presented view loads, so viewDidLoad can already see its presenter.
    host->presented_ = controller;
    controller->presenting_ = host;
    controller->window_ = window;
    controller->beingPresented_ = true;
    controller->beingDismissed_ = false;
    PresentationRecorder::shared().record(host, controller, style, animated);

    controller->loadViewIfNeeded();
    controller->view_->setFrame(window->frameForPresentation(style));
    const bool hostVisible =
        host->appearance_ == AppearanceState::appeared || host->appearance_ == AppearanceState::appearing;
    // Only a covering style over a visible host makes the host disappear. coveredByPresentation_
    // records this so that dismiss brings the host back.
    if (covers && hostVisible) {
        host->coveredByPresentation_ = true;
        host->beginAppearanceTransition(false, animated);
    }
    window->updatePresentedViews();
    controller->beginAppearanceTransition(true, animated);
    controller->view_->layoutIfNeeded();

    // Ends the transitions only if they are still running. A dismiss that began in between has
    // already moved them to disappearing.
    foundation::RunLoop::main().post([host, controller, covers, completion = std::move(completion)] {
        controller->beingPresented_ = false;
        if (controller->appearance_ == AppearanceState::appearing) controller->endAppearanceTransition();
        if (covers && host->appearance_ == AppearanceState::disappearing) host->endAppearanceTransition();
        if (auto w = controller->window_.lock()) w->updatePresentedViews();
        if (completion) completion();
    });
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    foundation::assertMainQueue("ViewController::dismiss");
    auto host = presentationHost();
    std::shared_ptr<ViewController> presenter;
    std::shared_ptr<ViewController> target;
    // On a presenting host, this dismisses what it presents. On a presented host, it dismisses the
    // host itself. For A presenting B presenting C, A.dismiss targets B and gathers the stack [B,
    // C].
    if (host->presented_) {
        presenter = host;
        target = host->presented_;
    } else if (auto p = host->presenting_.lock(); p && p->presented_ == host) {
        presenter = p;
        target = host;
    } else {
        return;  // nothing presented here, or already closing
    }
    // Cleared at once, so a second dismiss on the same presenter finds nothing and returns.
    presenter->presented_.reset();
    std::vector<std::shared_ptr<ViewController>> stack;
    for (auto c = target; c; c = c->presented_) stack.push_back(c);
    // Runs from the top down: C begins disappearing before B.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        auto& c = *it;
        c->beingDismissed_ = true;
        c->beingPresented_ = false;
        if (c->appearance_ == AppearanceState::appeared || c->appearance_ == AppearanceState::appearing) {
            c->beginAppearanceTransition(false, animated);
        }
    }
    bool presenterAppearing = false;
    // The presenter reappears only if the presentation had covered it.
    if (presenter->coveredByPresentation_) {
        presenter->coveredByPresentation_ = false;
        presenter->beginAppearanceTransition(true, animated);
        presenterAppearing = true;
    }
    if (auto w = target->window_.lock()) w->updatePresentedViews();
    // The captures keep self, the stack and the presenter alive until the posted step runs.
    foundation::RunLoop::main().post([self = shared_from_this(), stack, presenter, presenterAppearing,
                                      completion = std::move(completion)]() mutable {
        self->finishDismissal(std::move(stack), std::move(presenter), presenterAppearing, std::move(completion));
    });
}

void ViewController::finishDismissal(std::vector<std::shared_ptr<ViewController>> stack,
                                     std::shared_ptr<ViewController> presenter, bool presenterAppearing,
                                     std::function<void()> completion) {
    // Top down again, ending disappearances and clearing every link so that each controller can be
    // presented again.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        auto& c = *it;
        if (c->appearance_ == AppearanceState::disappearing) c->endAppearanceTransition();
        c->beingDismissed_ = false;
        c->coveredByPresentation_ = false;
        c->presenting_.reset();
        c->presented_.reset();
        c->window_.reset();
    }
    // Ends the presenter's appearance only if nothing has changed it since.
    if (presenterAppearing && presenter->appearance_ == AppearanceState::appearing) presenter->endAppearanceTransition();
    if (completion) completion();
}

// Like a swipe to close: refused when the host is not currently presented, is
// modalInPresentation_, or uses a covering style. Otherwise the presenter dismisses it, animated.
bool ViewController::dismissInteractively() {
    foundation::assertMainQueue("ViewController::dismissInteractively");
    auto host = presentationHost();
    auto presenter = host->presenting_.lock();
    if (!presenter || presenter->presented_ != host || host->modalInPresentation_ ||
        coversPresenter(host->effectivePresentationStyle())) {
        return false;
    }
    presenter->dismiss(true);
    return true;
}

}  // namespace ui
