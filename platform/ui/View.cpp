/*
 * Implements a view tree, keeping its geometry as a center, bounds and transform from which the
 * frame is derived. Hierarchy edits fire their hooks and window notifications, and a dirty-flag
 * layout and display pass runs over the tree. Hit testing, coordinate conversion, autoresizing and
 * a small constraint solver are also implemented here. A view that changes marks itself and sets a
 * subtree flag on every ancestor; when the root is a Window, that schedules a pass which walks
 * down through layoutIfNeeded and displayIfNeeded, entering only flagged branches. The default
 * layoutSubviews runs applyConstraints, which collects constraints, decides which sibling is
 * placed from which, orders the children by those dependencies and solves each axis. Methods that
 * mutate state assert that they run on the main queue.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/InterfaceError.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

Point plus(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

// The middle of the bounds in the view's own coordinates, the point that maps to center_ in the
// superview: bounds (10,0,100,40) gives (60,20).
Point boundsCenter(const Rect& bounds) {
    return {bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2};
}

// The share of `delta` that each flexible part gets, in proportion to its current length (equal
// shares when all are zero), as the platform's autoresizing does.
void distribute(double delta, double& lead, double& length, double& trail, bool flexLead, bool flexLength,
                bool flexTrail) {
    // Example: delta 30, lead 10, length 40, trail 50, with the lead and length flexible: total
    // 50, so lead gets 6 and length 24, and trail stays 50. With no flexible part or a zero delta,
    // nothing changes.
    const int count = int(flexLead) + int(flexLength) + int(flexTrail);
    if (count == 0 || delta == 0) return;
    const double total = (flexLead ? lead : 0) + (flexLength ? length : 0) + (flexTrail ? trail : 0);
    // When every flexible part is zero, the delta is split evenly among the flexible parts.
    auto share = [&](double part) { return total > 0 ? delta * part / total : delta / count; };
    const double leadShare = flexLead ? share(lead) : 0;
    const double lengthShare = flexLength ? share(length) : 0;
    const double trailShare = flexTrail ? share(trail) : 0;
    lead += leadShare;
    length += lengthShare;
    trail += trailShare;
}

// Views are made and freed on the main thread, but one freed by a completion on another queue
// must not tear the count.
std::atomic<std::size_t> liveViews{0};

}  // namespace

// The bounds origin starts at zero and the center comes from the frame, so frame() gives back the
// same rectangle while the transform is the identity. Each view adds one to the live count, and
// the destructor takes it away.
View::View(Rect frame) : bounds_(Point{0, 0}, frame.size), center_(frame.center()) { ++liveViews; }

View::~View() { --liveViews; }

std::size_t View::liveCount() { return liveViews.load(); }

// Without a transform, the frame is the bounds size centered on center_. Otherwise the four
// corners, taken relative to the center, are transformed and the frame is their bounding box:
// 100×40 turned a quarter turn gives 40×100 around the same center.
Rect View::frame() const {
    const double w = bounds_.size.width;
    const double h = bounds_.size.height;
    if (transform_.isIdentity()) return {center_.x - w / 2, center_.y - h / 2, w, h};
    const Point corners[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}};
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Point& corner : corners) {
        const Point p = transform_.apply(corner);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {center_.x + minX, center_.y + minY, maxX - minX, maxY - minY};
}

// The center is set first, and the frame's width and height become the bounds size as they are. A
// change of size goes through setBounds, which keeps the bounds origin and updates the layer;
// otherwise only the layer frame follows.
void View::setFrame(const Rect& frame) {
    foundation::assertMainQueue("View::setFrame");
    center_ = frame.center();
    if (frame.size != bounds_.size) {
        setBounds(Rect(bounds_.origin, Size{frame.width(), frame.height()}));
    } else {
        updateLayerFrame();
    }
}

// oldSize is read before the early return so that a change of origin alone can be told from a
// change of size. Only a size change resizes autoresizing subviews and asks for a redraw. Any
// change, origin included, asks for layout, because a new bounds origin shifts where the subviews
// appear (see toRoot).
void View::setBounds(const Rect& bounds) {
    foundation::assertMainQueue("View::setBounds");
    const Size oldSize = bounds_.size;
    if (bounds == bounds_) return;
    boundsWillChange(bounds);
    bounds_ = bounds;
    updateLayerFrame();
    if (oldSize != bounds_.size) {
        resizeSubviews(oldSize);
        needsDisplay_ = true;
        markAncestors(false);
    }
    setNeedsLayout();
}

// Moving or transforming a view only updates its layer frame; no layout or redraw is requested.
void View::setCenter(Point center) {
    foundation::assertMainQueue("View::setCenter");
    center_ = center;
    updateLayerFrame();
}

void View::setTransform(const AffineTransform& transform) {
    foundation::assertMainQueue("View::setTransform");
    transform_ = transform;
    updateLayerFrame();
}

// The layer takes the color as cgColor(); without a layer yet, layerPointer applies the stored
// color when it makes one.
void View::setBackgroundColor(std::optional<Color> color) {
    foundation::assertMainQueue("View::setBackgroundColor");
    backgroundColor_ = std::move(color);
    if (layer_) layer_->setBackgroundColor(backgroundColor_ ? std::optional<Color>(backgroundColor_->cgColor()) : std::nullopt);
}

// Reads false when there is no layer, without making one; the setter makes the layer.
bool View::clipsToBounds() const { return layer_ && layer_->masksToBounds(); }

void View::setClipsToBounds(bool clips) { layer().setMasksToBounds(clips); }

// Subclasses may return another Layer type; it is called once, lazily, by layerPointer.
std::shared_ptr<Layer> View::makeLayer() const { return std::make_shared<Layer>(); }

void View::boundsWillChange(const Rect&) {}

Layer& View::layer() { return *layerPointer(); }

// The layer is made on first use and given the current frame and background color at once, so
// settings made before it existed are not lost.
std::shared_ptr<Layer> View::layerPointer() {
    if (!layer_) {
        layer_ = makeLayer();
        updateLayerFrame();
        if (backgroundColor_) layer_->setBackgroundColor(backgroundColor_->cgColor());
    }
    return layer_;
}

void View::updateLayerFrame() {
    if (layer_) layer_->setFrame(frame());
}

// Hierarchy -------------------------------------------------------------------------------------

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), subviews_.size()); }

// Null, the view itself and any ancestor of this view are ignored, which keeps the tree free of
// cycles. A view that is already a subview is only reordered, without hooks: the index is lowered
// when the view sat before it. For example, with [A,B,C], moving A to index 3 erases it, leaving
// [B,C], and inserts it at index 2, the end.
void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
    foundation::assertMainQueue("View::insertSubview");
    if (!view || view.get() == this || isDescendant(*view)) return;
    if (view->superview().get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        const auto from = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        if (index > from) --index;
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
        return;
    }
    // The window is read before the move so that window notifications are sent only when the move
    // changes it.
    const auto oldWindow = view->window();
    // The old parent gets its hook, loses the view and relays out before the new parent's hooks
    // run.
    if (auto old = view->superview()) {
        old->willRemoveSubview(*view);
        old->subviews_.erase(std::find(old->subviews_.begin(), old->subviews_.end(), view));
        old->setNeedsLayout();
    }
    view->willMoveToSuperview(this);
    view->superview_ = weak_from_this();
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->didMoveToSuperview();
    didAddSubview(*view);
    // Then both parents' sides need layout. Pending display flags are pushed up again because the
    // new ancestors never saw them.
    if (view->window() != oldWindow) view->notifyMovedToWindow();
    setNeedsLayout();
    view->setNeedsLayout();
    if (view->needsDisplay_ || view->subtreeNeedsDisplay_) view->markAncestors(false);
}

// When the sibling is not a subview, the view is added at the front.
void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View& sibling) {
    for (std::size_t i = 0; i < subviews_.size(); ++i) {
        if (subviews_[i].get() == &sibling) return insertSubview(view, i + 1);
    }
    addSubview(view);
}

// As in insertSubviewAbove, an unknown sibling means the view goes to the front.
void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View& sibling) {
    for (std::size_t i = 0; i < subviews_.size(); ++i) {
        if (subviews_[i].get() == &sibling) return insertSubview(view, i);
    }
    addSubview(view);
}

void View::bringSubviewToFront(const View& view) {
    foundation::assertMainQueue("View::bringSubviewToFront");
    // A copy: moving the view shifts the list under a reference into it.
    for (const auto& subview : subviews_) {
        if (subview.get() == &view) return insertSubview(std::shared_ptr<View>(subview), subviews_.size());
    }
}

// Uses the reorder path of insertSubview at index 0; a view that is not a subview is ignored.
void View::sendSubviewToBack(const View& view) {
    foundation::assertMainQueue("View::sendSubviewToBack");
    for (const auto& subview : subviews_) {
        if (subview.get() == &view) return insertSubview(std::shared_ptr<View>(subview), 0);
    }
}

// Hooks run in the order willRemoveSubview on the parent, willMoveToSuperview(nullptr), removal,
// then didMoveToSuperview. The window is read before detaching because afterwards window() no
// longer finds it.
void View::removeFromSuperview() {
    foundation::assertMainQueue("View::removeFromSuperview");
    auto parent = superview();
    if (!parent) return;
    auto self = weak_from_this().lock();  // keeps the view alive while it leaves
    const auto oldWindow = window();
    parent->willRemoveSubview(*this);
    willMoveToSuperview(nullptr);
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; }),
                   siblings.end());
    superview_.reset();
    didMoveToSuperview();
    if (oldWindow) notifyMovedToWindow();
    parent->setNeedsLayout();
}

// The view counts as its own descendant.
bool View::isDescendant(const View& ancestor) const {
    for (const View* view = this; view; view = view->superview_.lock().get()) {
        if (view == &ancestor) return true;
    }
    return false;
}

// Walks up to the root, which counts as the window only when it is a Window. A detached tree, or a
// view not owned by a shared_ptr, gives nullptr.
std::shared_ptr<Window> View::window() const {
    auto view = std::const_pointer_cast<View>(weak_from_this().lock());
    if (!view) return nullptr;
    while (auto parent = view->superview()) view = parent;
    return std::dynamic_pointer_cast<Window>(view);
}

// Walks up from `a`, starting with `a` itself, and returns the first view that holds `b`; views in
// different trees give nullptr.
std::shared_ptr<View> View::commonAncestor(View& a, View& b) {
    for (auto view = a.weak_from_this().lock(); view; view = view->superview()) {
        if (b.isDescendant(*view)) return view;
    }
    return nullptr;
}

void View::willMoveToSuperview(View*) {}
void View::didMoveToSuperview() {}
void View::didMoveToWindow() {}
void View::didAddSubview(View&) {}
void View::willRemoveSubview(View&) {}

// The hook runs before the children's hooks. The children are walked over a copy, since a hook may
// change the list, and layout is requested only when the view is now in a window.
void View::notifyMovedToWindow() {
    auto self = weak_from_this().lock();
    didMoveToWindow();
    const auto children = subviews_;
    for (const auto& child : children) child->notifyMovedToWindow();
    if (window()) setNeedsLayout();
}

// Touches ---------------------------------------------------------------------------------------

bool View::pointInside(Point point) const {
    // The touch outsets widen the area on each side: a 20×20 view with outsets of 12 takes touches
    // in (-12,-12, 44×44).
    return bounds_.inset({-touchOutsets_.top, -touchOutsets_.left, -touchOutsets_.bottom, -touchOutsets_.right}).contains(point);
}

// A hidden, nearly transparent or non-interactive view hides its whole subtree from touches. A
// point outside the view's own area is not passed to children even where they reach beyond it.
// Children are tried front-most first (the last subview), each with the point in its own
// coordinates, and the view itself is the hit when none takes the point.
std::shared_ptr<View> View::hitTest(Point point) {
    if (hidden_ || alpha_ < 0.01 || !userInteractionEnabled_) return nullptr;
    if (!pointInside(point)) return nullptr;
    const auto children = subviews_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto hit = (*it)->hitTest((*it)->convertFrom(point, this))) return hit;
    }
    return shared_from_this();
}

// Each step maps from the bounds to the superview: offset from the bounds center, apply the
// transform, add center_. The root's own geometry is never applied. Example: center (50,50),
// bounds (0,0,20,20), no transform: (0,0) becomes (40,40).
Point View::toRoot(Point point) const {
    for (const View* view = this; view; view = view->superview_.lock().get()) {
        if (!view->superview_.lock()) break;
        point = plus(view->center_, view->transform_.apply(minus(point, boundsCenter(view->bounds_))));
    }
    return point;
}

// Collects the chain up to, but not including, the root, then undoes each step from the top down
// with the inverse transform, mirroring toRoot.
Point View::fromRoot(Point point) const {
    std::vector<const View*> chain;
    for (const View* view = this; view && view->superview_.lock(); view = view->superview_.lock().get()) {
        chain.push_back(view);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const View* view = *it;
        point = plus(boundsCenter(view->bounds_), view->transform_.inverted().apply(minus(point, view->center_)));
    }
    return point;
}

// Goes through the root's coordinates; a null `to` means the root's (the window's) coordinates.
Point View::convert(Point point, const View* to) const {
    if (to == this) return point;
    const Point root = toRoot(point);
    return to ? to->fromRoot(root) : root;
}

// A null `from` means the point is already in root coordinates, which is how Touch::location uses
// it.
Point View::convertFrom(Point point, const View* from) const {
    if (from == this) return point;
    return fromRoot(from ? from->toRoot(point) : point);
}

// Only the min and max corners are mapped, and the result spans them, so a flip still gives a
// positive size.
Rect View::convert(const Rect& rect, const View* to) const {
    const Point a = convert(Point{rect.minX(), rect.minY()}, to);
    const Point b = convert(Point{rect.maxX(), rect.maxY()}, to);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// A recognizer attached to another view is taken off it first; adding one twice to the same view
// does nothing. The recognizer's back-reference is weak, and this view owns it.
void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    foundation::assertMainQueue("View::addGestureRecognizer");
    if (!recognizer) return;
    if (auto old = recognizer->view(); old && old.get() != this) old->removeGestureRecognizer(*recognizer);
    if (std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer) != gestureRecognizers_.end()) return;
    recognizer->view_ = weak_from_this();
    gestureRecognizers_.push_back(recognizer);
}

// An unknown recognizer is ignored; a removed one loses its view and is reset before it is
// dropped.
void View::removeGestureRecognizer(const GestureRecognizer& recognizer) {
    foundation::assertMainQueue("View::removeGestureRecognizer");
    auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                           [&](const auto& r) { return r.get() == &recognizer; });
    if (it == gestureRecognizers_.end()) return;
    (*it)->view_.reset();
    (*it)->reset();
    gestureRecognizers_.erase(it);
}

// Constraints and layout -------------------------------------------------------------------------

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
    foundation::assertMainQueue("View::addConstraint");
    if (!constraint) return;
    // A constraint lives on one view at most: adding it moves it off its old holder, and adding it
    // again to the same view does nothing.
    if (auto holder = constraint->installedView()) {
        if (holder.get() == this) return;
        holder->removeConstraint(constraint);
    }
    constraint->installedOn_ = weak_from_this();
    constraints_.push_back(constraint);
    setNeedsLayout();
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& constraint : constraints) addConstraint(constraint);
}

// Clears the constraint's holder so that a later addConstraint elsewhere does not try to remove it
// from here.
void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
    foundation::assertMainQueue("View::removeConstraint");
    auto it = std::find(constraints_.begin(), constraints_.end(), constraint);
    if (it == constraints_.end()) return;
    constraint->installedOn_.reset();
    constraints_.erase(it);
    setNeedsLayout();
}

namespace {
std::uint64_t layoutPasses = 0;  // main thread only
std::uint64_t displays = 0;      // main thread only
}  // namespace

// Counts layoutSubviews runs, one per view laid out.
std::uint64_t View::layoutPassCount() { return layoutPasses; }

// Counts display() calls, one per view drawn.
std::uint64_t View::displayCount() { return displays; }

// Sets the subtree flag on every ancestor and remembers the topmost view, which starts as the view
// itself so that a window marking itself also schedules. Only a tree rooted in a Window schedules
// a pass; in a detached tree the flags wait, which is why insertSubview marks again.
void View::markAncestors(bool layout) {
    auto top = weak_from_this().lock();
    for (auto parent = superview_.lock(); parent;) {
        (layout ? parent->subtreeNeedsLayout_ : parent->subtreeNeedsDisplay_) = true;
        auto next = parent->superview_.lock();
        top = std::move(parent);
        parent = std::move(next);
    }
    if (auto* window = dynamic_cast<Window*>(top.get())) window->scheduleLayoutPass();
}

void View::setNeedsLayout() {
    foundation::assertMainQueue("View::setNeedsLayout");
    needsLayout_ = true;
    markAncestors(true);
}

// The self reference keeps the view alive while controller hooks and layoutSubviews run. The flag
// is cleared before layoutSubviews so that a view asking for layout again during the pass is laid
// out on the next one. The owning controller's will and did hooks wrap each layoutSubviews.
void View::layoutIfNeeded() {
    foundation::assertMainQueue("View::layoutIfNeeded");
    auto self = weak_from_this().lock();
    if (needsLayout_) {
        needsLayout_ = false;
        ++layoutPasses;
        auto controller = owningController_.lock();
        if (controller) controller->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller) controller->viewDidLayoutSubviews();
    }
    // Cleared before the visit: a view laid out below may mark this subtree again.
    if (!subtreeNeedsLayout_) return;
    subtreeNeedsLayout_ = false;
    const auto children = subviews_;
    for (const auto& child : children) {
        // Children are walked over a copy, and only flagged branches are entered.
        if (child->needsLayout_ || child->subtreeNeedsLayout_) child->layoutIfNeeded();
    }
}

// Subclasses that override this should call it to keep constraint layout.
void View::layoutSubviews() { applyConstraints(); }

// Only children that translate autoresizing and have a mask are moved, and their margins are
// measured against the old size. Example: width 100→200, child x 10, width 30 (right margin 60),
// flexible left and right margins: the left gets 100·10/70 ≈ 14.3, so x ≈ 24.3 and the width stays
// 30.
void View::resizeSubviews(Size oldSize) {
    const double dw = bounds_.size.width - oldSize.width;
    const double dh = bounds_.size.height - oldSize.height;
    for (const auto& child : subviews_) {
        const unsigned mask = child->autoresizingMask_;
        if (!child->translatesAutoresizing_ || mask == AutoresizingMask::none) continue;
        const Rect f = child->frame();
        double left = f.origin.x, width = f.size.width, right = oldSize.width - f.origin.x - f.size.width;
        double top = f.origin.y, height = f.size.height, bottom = oldSize.height - f.origin.y - f.size.height;
        distribute(dw, left, width, right, mask & AutoresizingMask::flexibleLeftMargin,
                   mask & AutoresizingMask::flexibleWidth, mask & AutoresizingMask::flexibleRightMargin);
        distribute(dh, top, height, bottom, mask & AutoresizingMask::flexibleTopMargin,
                   mask & AutoresizingMask::flexibleHeight, mask & AutoresizingMask::flexibleBottomMargin);
        child->setFrame({left, top, width, height});
    }
}

namespace {

// Attribute values in this view's coordinates, gathered from one child's constraints; the ones
// left unset fall back in solveAxis.
struct Solution {
    std::optional<double> left, right, centerX, width, top, bottom, centerY, height;
    std::optional<double> minWidth, minHeight;
};

// Leading and trailing are read as left and right; there is no right-to-left handling.
double edge(const Rect& r, LayoutAttribute attribute) {
    switch (attribute) {
    case LayoutAttribute::left:
    case LayoutAttribute::leading: return r.minX();
    case LayoutAttribute::right:
    case LayoutAttribute::trailing: return r.maxX();
    case LayoutAttribute::top: return r.minY();
    case LayoutAttribute::bottom: return r.maxY();
    case LayoutAttribute::width: return r.width();
    case LayoutAttribute::height: return r.height();
    case LayoutAttribute::centerX: return r.midX();
    case LayoutAttribute::centerY: return r.midY();
    case LayoutAttribute::notAnAttribute: return 0;
    }
    return 0;
}

// A later constraint on the same attribute overwrites an earlier one.
void assign(Solution& s, LayoutAttribute attribute, double value) {
    switch (attribute) {
    case LayoutAttribute::left:
    case LayoutAttribute::leading: s.left = value; break;
    case LayoutAttribute::right:
    case LayoutAttribute::trailing: s.right = value; break;
    case LayoutAttribute::top: s.top = value; break;
    case LayoutAttribute::bottom: s.bottom = value; break;
    case LayoutAttribute::width: s.width = value; break;
    case LayoutAttribute::height: s.height = value; break;
    case LayoutAttribute::centerX: s.centerX = value; break;
    case LayoutAttribute::centerY: s.centerY = value; break;
    case LayoutAttribute::notAnAttribute: break;
    }
}

// One axis: position and length from what is known, falling back to the intrinsic length and
// then to the current frame.
void solveAxis(std::optional<double> lead, std::optional<double> trail, std::optional<double> centre,
               std::optional<double> length, std::optional<double> minimum, double intrinsic, double currentOrigin,
               double currentLength, double& origin, double& size) {
    // Length comes from an explicit length, then from both edges, then from the intrinsic length
    // (negative means none), then from the current length. The minimum is applied before the
    // position, so a trailing pin keeps its edge. Example: trail 300, intrinsic 80, minimum 100
    // gives size 100 and origin 200; a centre of 160 alone with intrinsic 80 gives origin 120.
    if (length) size = *length;
    else if (lead && trail) size = *trail - *lead;
    else if (intrinsic >= 0) size = intrinsic;
    else size = currentLength;
    if (minimum) size = std::max(size, *minimum);
    if (lead) origin = *lead;
    else if (trail) origin = *trail - size;
    else if (centre) origin = *centre - size / 2;
    else origin = currentOrigin;
}

// One bit per attribute, leading and trailing counting as left and right.
unsigned attributeBit(LayoutAttribute attribute) {
    // The bit is the attribute's enum value; leading and trailing share the left and right bits so
    // that either spelling pins the same edge.
    switch (attribute) {
    case LayoutAttribute::leading: return 1u << unsigned(LayoutAttribute::left);
    case LayoutAttribute::trailing: return 1u << unsigned(LayoutAttribute::right);
    case LayoutAttribute::notAnAttribute: return 0;
    default: return 1u << unsigned(attribute);
    }
}

// Whether the pinned attributes alone fix the position and the length of the axis of `attribute`.
bool axisSettled(unsigned pinned, LayoutAttribute attribute, Size intrinsic) {
    // An axis is fixed when one of lead, trail or centre is pinned and the length is known from a
    // width pin, both edges or an intrinsic length. Example: left pinned on a view with an
    // intrinsic width makes its right and centerX given too.
    auto has = [&](LayoutAttribute a) { return (pinned & attributeBit(a)) != 0; };
    const bool horizontal = attribute == LayoutAttribute::left || attribute == LayoutAttribute::right ||
                            attribute == LayoutAttribute::leading || attribute == LayoutAttribute::trailing ||
                            attribute == LayoutAttribute::centerX || attribute == LayoutAttribute::width;
    const LayoutAttribute lead = horizontal ? LayoutAttribute::left : LayoutAttribute::top;
    const LayoutAttribute trail = horizontal ? LayoutAttribute::right : LayoutAttribute::bottom;
    const LayoutAttribute centre = horizontal ? LayoutAttribute::centerX : LayoutAttribute::centerY;
    const LayoutAttribute length = horizontal ? LayoutAttribute::width : LayoutAttribute::height;
    const double intrinsicLength = horizontal ? intrinsic.width : intrinsic.height;
    const bool positioned = has(lead) || has(trail) || has(centre);
    const bool sized = has(length) || (has(lead) && has(trail)) || intrinsicLength >= 0;
    return positioned && sized;
}

}  // namespace

// Runs inside layoutSubviews and sets the frames of the children that do not translate
// autoresizing; autoresizing children are only read as fixed values.
void View::applyConstraints() {
    // Constraints that can concern a subview: this view's, its ancestors' and the subviews' own.
    std::vector<std::shared_ptr<LayoutConstraint>> candidates;
    // Constraints stored on ancestors are included because one held higher up can still relate two
    // of these children.
    for (auto view = weak_from_this().lock(); view; view = view->superview()) {
        candidates.insert(candidates.end(), view->constraints_.begin(), view->constraints_.end());
    }
    std::vector<std::shared_ptr<View>> children;
    for (const auto& child : subviews_) {
        candidates.insert(candidates.end(), child->constraints_.begin(), child->constraints_.end());
        if (!child->translatesAutoresizing_) children.push_back(child);
    }
    // Gives an index only for a child placed in this pass; this view, autoresizing children and
    // outside views read as fixed values.
    auto indexOf = [&](const std::shared_ptr<View>& view) -> std::optional<std::size_t> {
        if (!view || view.get() == this || view->superview().get() != this) return std::nullopt;
        auto it = std::find(children.begin(), children.end(), view);
        if (it == children.end()) return std::nullopt;
        return std::size_t(it - children.begin());
    };

    // A constraint that can place a child: one where the child is the first item, or the second
    // item of an equality that can be solved for it.
    struct Use {
        std::shared_ptr<LayoutConstraint> constraint;
        bool asFirst;
        std::optional<std::size_t> sibling;  // the other item, when it is a sibling laid out here too
    };
    const std::size_t count = children.size();
    std::vector<std::vector<Use>> uses(count);
    std::vector<Size> intrinsic(count);
    std::vector<unsigned> pinned(count, 0);  // attributes given by the superview, outside views or constants
    for (std::size_t i = 0; i < count; ++i) {
        const auto& child = children[i];
        intrinsic[i] = child->intrinsicContentSize();
        // A constraint between the child and a view inside it lays out that inner view, not the
        // child: it must not place the child.
        auto insideChild = [&](const std::shared_ptr<View>& item) {
            for (auto view = item ? item->superview() : nullptr; view; view = view->superview())
                if (view == child) return true;
            return false;
        };
        // A constraint whose first item is the child always places it; an equality to something
        // that is not a placed sibling also pins that attribute. As second item, only equalities
        // with a nonzero multiplier count, because solving for the second item divides by the
        // multiplier.
        auto consider = [&](const std::shared_ptr<LayoutConstraint>& c) {
            auto first = c->firstItem();
            auto second = c->secondItem();
            if (insideChild(first) || insideChild(second)) return;
            if (first == child) {
                // A constraint from the child to itself has no sibling.
                const auto sibling = second == child ? std::nullopt : indexOf(second);
                uses[i].push_back({c, true, sibling});
                if (!sibling && c->relation() == LayoutRelation::equal) pinned[i] |= attributeBit(c->firstAttribute());
            } else if (second == child && first && c->relation() == LayoutRelation::equal && c->multiplier() != 0) {
                const auto sibling = indexOf(first);
                uses[i].push_back({c, false, sibling});
                if (!sibling) pinned[i] |= attributeBit(c->secondAttribute());
            }
        };
        for (const auto& c : candidates) consider(c);
    }

    // An equality between two siblings places one of them from the other. It places the one
    // whose attribute is not yet given by the other constraints, once the other one's is: an
    // attribute is given when a constraint pins it, or when the pinned attributes of its axis
    // already fix the axis (intrinsic sizes count). When no link can be decided that way, the
    // first undecided one places its first item ("label.top = header.bottom + 8" places the
    // label), and deciding goes on from there. Links whose both sides are given are redundant
    // or conflicting: the values from elsewhere stand.
    struct Link {
        const LayoutConstraint* constraint;
        std::size_t first, second;
        bool decided = false;
        std::optional<std::size_t> placed;
    };
    // Built only from the first item's side, so each constraint between siblings gives one link.
    std::vector<Link> links;
    for (std::size_t i = 0; i < count; ++i) {
        for (const auto& use : uses[i]) {
            if (!use.sibling || !use.asFirst) continue;
            links.push_back({use.constraint.get(), i, *use.sibling, false, std::nullopt});
        }
    }
    auto given = [&](std::size_t i, LayoutAttribute attribute) {
        return (pinned[i] & attributeBit(attribute)) != 0 || axisSettled(pinned[i], attribute, intrinsic[i]);
    };
    // Pinning the placed side's attribute lets later links see it as given.
    auto decide = [&](Link& link, std::optional<std::size_t> placed) {
        link.decided = true;
        link.placed = placed;
        if (placed == link.first) pinned[link.first] |= attributeBit(link.constraint->firstAttribute());
        if (placed == link.second) pinned[link.second] |= attributeBit(link.constraint->secondAttribute());
    };
    // Inequalities between siblings never place either view.
    for (auto& link : links) {
        if (link.constraint->relation() != LayoutRelation::equal) decide(link, std::nullopt);
    }
    // A link places the side that is not given from the side that is; both given makes it
    // redundant, and a given first item with a zero multiplier cannot be inverted. When a round
    // decides nothing, the first open link places its first item. Each round decides at least one
    // link, so the loop ends.
    for (;;) {
        bool progressed = false;
        for (auto& link : links) {
            if (link.decided) continue;
            const LayoutConstraint& c = *link.constraint;
            const bool firstGiven = given(link.first, c.firstAttribute());
            const bool secondGiven = given(link.second, c.secondAttribute());
            if (firstGiven && secondGiven) decide(link, std::nullopt);
            else if (secondGiven) decide(link, link.first);
            else if (firstGiven) decide(link, c.multiplier() != 0 ? std::optional(link.second) : std::nullopt);
            else continue;
            progressed = true;
        }
        if (progressed) continue;
        auto open = std::find_if(links.begin(), links.end(), [](const Link& link) { return !link.decided; });
        if (open == links.end()) break;
        decide(*open, open->first);
    }
    // Whether the link chosen for this constraint places child `i`.
    auto placedHere = [&](const LayoutConstraint* c, std::size_t i) {
        auto it = std::find_if(links.begin(), links.end(), [&](const Link& link) { return link.constraint == c; });
        return it != links.end() && it->placed == i;
    };
    std::vector<std::vector<std::size_t>> dependents(count);
    std::vector<std::size_t> waitingFor(count, 0);
    // Sibling constraints not chosen to place this child are dropped. Each one that remains makes
    // the child wait for that sibling's frame.
    for (std::size_t i = 0; i < count; ++i) {
        auto& list = uses[i];
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Use& use) { return use.sibling && !placedHere(use.constraint.get(), i); }),
                   list.end());
        for (const auto& use : list) {
            if (!use.sibling) continue;
            dependents[*use.sibling].push_back(i);
            ++waitingFor[i];
        }
    }

    // Dependency order: a child is placed once every sibling it is placed from has its frame,
    // ties in subview order.
    std::vector<std::size_t> order;
    std::vector<bool> done(count, false);
    while (order.size() < count) {
        std::size_t next = count;
        for (std::size_t i = 0; i < count && next == count; ++i) {
            if (!done[i] && waitingFor[i] == 0) next = i;
        }
        if (next == count) {
            std::string names;
            for (std::size_t i = 0; i < count; ++i) {
                if (done[i]) continue;
                if (!names.empty()) names += ", ";
                // The number counts among the children placed here, not among all subviews.
                names += children[i]->outletName().empty() ? "subview " + std::to_string(i) : children[i]->outletName();
            }
            // Release builds log it and place what is left in subview order, from current frames.
            reportProgrammingError("layout constraints between sibling views form a cycle among: " + names);
            for (std::size_t i = 0; i < count; ++i) {
                if (!done[i]) order.push_back(i);
            }
            break;
        }
        done[next] = true;
        order.push_back(next);
        for (std::size_t dependent : dependents[next]) --waitingFor[dependent];
    }

    // Each child is solved after the siblings it depends on have their new frames, so reading
    // their frames below sees this pass's values.
    for (std::size_t i : order) {
        const auto& child = children[i];
        Solution solution;
        // This view's attributes come from its bounds, so a bounds origin shifts the children. A
        // child's attributes come from its frame, and other views are converted into this view's
        // coordinates. Width and height always come from the item's bounds, unaffected by its
        // transform.
        auto valueOf = [&](const std::shared_ptr<View>& item, LayoutAttribute attribute) {
            if (item.get() == this) return edge(bounds_, attribute);
            const Rect r = item->superview().get() == this ? item->frame() : item->convert(item->bounds(), this);
            if (attribute == LayoutAttribute::width || attribute == LayoutAttribute::height) {
                return edge(item->bounds(), attribute);
            }
            return edge(r, attribute);
        };
        for (const auto& use : uses[i]) {
            const auto& c = use.constraint;
            auto first = c->firstItem();
            auto second = c->secondItem();
            if (use.asFirst) {
                // first = second × multiplier + constant, or the constant alone. Example:
                // label.top = header.bottom + 8, with the header's bottom at 60, gives 68.
                const double value = second ? valueOf(second, c->secondAttribute()) * c->multiplier() + c->constant()
                                            : c->constant();
                if (c->relation() == LayoutRelation::equal) {
                    assign(solution, c->firstAttribute(), value);
                } else if (c->relation() == LayoutRelation::greaterThanOrEqual && !second) {
                    if (c->firstAttribute() == LayoutAttribute::width) solution.minWidth = value;
                    if (c->firstAttribute() == LayoutAttribute::height) solution.minHeight = value;
                }
            } else {
                // Solved for the second item: (first − constant) / multiplier.
                assign(solution, c->secondAttribute(),
                       (valueOf(first, c->firstAttribute()) - c->constant()) / c->multiplier());
            }
        }
        // The current frame is the fallback for what the constraints leave open.
        const Rect current = child->frame();
        Rect frame;
        solveAxis(solution.left, solution.right, solution.centerX, solution.width, solution.minWidth,
                  intrinsic[i].width, current.origin.x, current.size.width, frame.origin.x, frame.size.width);
        solveAxis(solution.top, solution.bottom, solution.centerY, solution.height, solution.minHeight,
                  intrinsic[i].height, current.origin.y, current.size.height, frame.origin.y, frame.size.height);
        child->setFrame(frame);
    }
}

// No intrinsic size on either axis, so solveAxis falls back to the current frame.
Size View::intrinsicContentSize() const { return {noIntrinsicMetric, noIntrinsicMetric}; }

// The superview is marked because its applyConstraints reads this view's intrinsic size to place
// it.
void View::invalidateIntrinsicContentSize() {
    if (auto parent = superview()) parent->setNeedsLayout();
    setNeedsLayout();
}

// By default a view fits its current size, so sizeToFit changes nothing.
Size View::sizeThatFits(Size) const { return bounds_.size; }

// Keeps the frame's origin and takes the size that sizeThatFits gives.
void View::sizeToFit() {
    const Size size = sizeThatFits(bounds_.size);
    const Rect f = frame();
    setFrame({f.origin, size});
}

// The part of the window's safe-area insets that overlaps this view, measured with frameInWindow.
// Example: a top inset of 47 gives 27 for a view at y 20 and 0 for one at y 100. A view without a
// window has none.
EdgeInsets View::safeAreaInsets() const {
    auto w = window();
    if (!w) return {};
    const EdgeInsets insets = w->safeAreaInsets();
    const Rect r = frameInWindow();
    const Rect wb = w->bounds();
    return {std::max(0.0, insets.top - r.minY()), std::max(0.0, insets.left - r.minX()),
            std::max(0.0, r.maxY() - (wb.height() - insets.bottom)), std::max(0.0, r.maxX() - (wb.width() - insets.right))};
}

// Drawing ---------------------------------------------------------------------------------------

void View::setNeedsDisplay() {
    foundation::assertMainQueue("View::setNeedsDisplay");
    needsDisplay_ = true;
    markAncestors(false);
}

// Each draw goes into a new context, which replaces the previous lastDrawing_; the Scope is held
// only while draw runs.
void View::display() {
    ++displays;
    auto context = std::make_unique<GraphicsContext>();
    {
        GraphicsContext::Scope scope(*context);
        draw(bounds_);
    }
    lastDrawing_ = std::move(context);
    needsDisplay_ = false;
}

// Mirrors layoutIfNeeded: draws this view if marked, then enters only flagged children, clearing
// the subtree flag first.
void View::displayIfNeeded() {
    if (needsDisplay_) display();
    if (!subtreeNeedsDisplay_) return;
    subtreeNeedsDisplay_ = false;
    const auto children = subviews_;
    for (const auto& child : children) {
        if (child->needsDisplay_ || child->subtreeNeedsDisplay_) child->displayIfNeeded();
    }
}

// Draws nothing by default.
void View::draw(const Rect&) {}

// Appearance, editing, interface files -----------------------------------------------------------

TraitCollection View::traitCollection() const { return TraitCollection::current(); }

// Sets the layer's color again from backgroundColor_->cgColor(), so the layer follows what the
// color gives under the new traits.
void View::traitCollectionDidChange(const std::optional<TraitCollection>&) {
    if (backgroundColor_ && layer_) layer_->setBackgroundColor(backgroundColor_->cgColor());
}

// The whole subtree gets the same previous traits, walked over a copy of the children.
void View::propagateTraitChange(const std::optional<TraitCollection>& previous) {
    traitCollectionDidChange(previous);
    const auto children = subviews_;
    for (const auto& child : children) child->propagateTraitChange(previous);
}

// Every child is visited even after one refuses, since the recursive call comes before `&& done`.
// A forced resignation always counts as done.
bool View::endEditing(bool force) {
    bool done = true;
    if (isFirstResponder()) done = force ? (forceResignFirstResponder(), true) : resignFirstResponder();
    const auto children = subviews_;
    for (const auto& child : children) done = child->endEditing(force) && done;
    return done;
}

void View::awakeFromNib() {}

// No text of its own by default; per the snapshot's rules, such views show their subviews.
std::optional<SnapshotText> View::snapshotText() { return std::nullopt; }

}  // namespace ui
