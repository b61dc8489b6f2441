#pragma once
// A view: a rectangle in its superview with subviews, drawn by its layer. Views are shared
// (std::shared_ptr); a superview owns its subviews, a subview knows its superview weakly.
//
// Geometry follows the platform: `bounds` is the view's own coordinate system (its origin is the
// scroll offset of a scroll view), `center` is where the bounds' centre lies in the superview,
// `transform` turns the view about that centre, and `frame` is the smallest rectangle of the
// superview that holds the transformed bounds.
//
// Layout is headless and small: a bounds change resizes subviews by their autoresizing mask; a
// view lays out its subviews that have `translatesAutoresizingMaskIntoConstraints() == false` from
// the equality constraints it or they hold (edges, centres, width and height against the
// superview, siblings or constants), using intrinsic content sizes where no size is constrained.
// Siblings are placed in the order their constraints need, never in subview order; the README
// lists the constraint kinds that are honoured.
// `setNeedsLayout` in a window schedules one layout pass on the main queue; `layoutIfNeeded` runs
// it at once. A view that needs layout marks its ancestors, so a pass visits only the subtrees
// holding such views and lays out only those views (drawing likewise): a still screen costs
// nothing per pass, whatever the size of its tree.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutAnchor.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TraitCollection.h"

namespace ui {

class GestureRecognizer;
class GraphicsContext;
class Layer;
class ViewController;
class Window;

enum class ContentMode {
    scaleToFill,
    scaleAspectFit,
    scaleAspectFill,
    redraw,
    center,
    top,
    bottom,
    left,
    right,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
};

struct AutoresizingMask {
    static constexpr unsigned none = 0;
    static constexpr unsigned flexibleLeftMargin = 1;
    static constexpr unsigned flexibleWidth = 2;
    static constexpr unsigned flexibleRightMargin = 4;
    static constexpr unsigned flexibleTopMargin = 8;
    static constexpr unsigned flexibleHeight = 16;
    static constexpr unsigned flexibleBottomMargin = 32;
};

struct AnimationOptions {
    static constexpr unsigned none = 0;
    static constexpr unsigned allowUserInteraction = 1 << 1;
    static constexpr unsigned beginFromCurrentState = 1 << 2;
    static constexpr unsigned repeat = 1 << 3;
    static constexpr unsigned autoreverse = 1 << 4;
    static constexpr unsigned curveEaseInOut = 0;
    static constexpr unsigned curveEaseIn = 1 << 16;
    static constexpr unsigned curveEaseOut = 2 << 16;
    static constexpr unsigned curveLinear = 3 << 16;
    static constexpr unsigned transitionFlipFromLeft = 1 << 20;
    static constexpr unsigned transitionFlipFromRight = 2 << 20;
    static constexpr unsigned transitionCurlUp = 3 << 20;
    static constexpr unsigned transitionCurlDown = 4 << 20;
    static constexpr unsigned transitionCrossDissolve = 5 << 20;
    static constexpr unsigned transitionFlipFromTop = 6 << 20;
    static constexpr unsigned transitionFlipFromBottom = 7 << 20;
};

// A view's line in the window's text snapshot (TextSnapshot.h): "  <kind> <outlet>: <text>".
struct SnapshotText {
    std::string kind;  // "label", "button", "field"...
    // None while the view shows nothing (an empty label): it has no line.
    std::optional<std::string> text;
};

class View : public std::enable_shared_from_this<View> {
public:
    // A size component that a view does not have on its own (intrinsicContentSize).
    static constexpr double noIntrinsicMetric = -1;

    explicit View(Rect frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // How many views exist now, so that a test can tell a closed screen's tree was freed.
    static std::size_t liveCount();

    // Geometry, in points.
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = alpha; }
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizing_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates) { translatesAutoresizing_ = translates; }

    // The view's layer, made on first use by makeLayer() (the platform's layer class).
    Layer& layer();
    std::shared_ptr<Layer> layerPointer();

    // Hierarchy.
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // The view is taken by value, so one of this view's own subviews may be given as it stands
    // in subviews(): moving it does not change what is moved.
    void addSubview(std::shared_ptr<View> view);
    // An index past the end appends.
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View& sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View& sibling);
    void bringSubviewToFront(const View& view);
    void sendSubviewToBack(const View& view);
    void removeFromSuperview();
    bool isDescendant(const View& ancestor) const;
    // The window the view is in, if any.
    std::shared_ptr<Window> window() const;
    static std::shared_ptr<View> commonAncestor(View& a, View& b);

    // Called by the hierarchy; subclasses call the base first.
    virtual void willMoveToSuperview(View* newSuperview);
    virtual void didMoveToSuperview();
    virtual void didMoveToWindow();
    virtual void didAddSubview(View& subview);
    virtual void willRemoveSubview(View& subview);

    // Touches.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    // The deepest visible, interactive view under `point` (in this view's coordinates): hidden
    // views, views with alpha below 0.01 and views that do not take touches are skipped with
    // their subviews.
    virtual std::shared_ptr<View> hitTest(Point point);
    // Its bounds grown by the touch outsets: a control drawn smaller than a finger keeps a touch
    // area a finger can hit (a touch beyond the bounds of a view around it still misses it).
    virtual bool pointInside(Point point) const;
    EdgeInsets touchOutsets() const { return touchOutsets_; }
    void setTouchOutsets(EdgeInsets outsets) { touchOutsets_ = outsets; }
    Point convert(Point point, const View* to) const;
    Point convertFrom(Point point, const View* from) const;
    Rect convert(const Rect& rect, const View* to) const;
    // Frame in window coordinates (or in the root view's coordinates outside a window).
    Rect frameInWindow() const { return convert(bounds_, nullptr); }

    // Gesture recognisers; the view owns them.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

    // Constraints held by this view.
    void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
    LayoutAnchor leftAnchor() { return {weak_from_this(), LayoutAttribute::left}; }
    LayoutAnchor rightAnchor() { return {weak_from_this(), LayoutAttribute::right}; }
    LayoutAnchor leadingAnchor() { return {weak_from_this(), LayoutAttribute::leading}; }
    LayoutAnchor trailingAnchor() { return {weak_from_this(), LayoutAttribute::trailing}; }
    LayoutAnchor topAnchor() { return {weak_from_this(), LayoutAttribute::top}; }
    LayoutAnchor bottomAnchor() { return {weak_from_this(), LayoutAttribute::bottom}; }
    LayoutAnchor widthAnchor() { return {weak_from_this(), LayoutAttribute::width}; }
    LayoutAnchor heightAnchor() { return {weak_from_this(), LayoutAttribute::height}; }
    LayoutAnchor centerXAnchor() { return {weak_from_this(), LayoutAttribute::centerX}; }
    LayoutAnchor centerYAnchor() { return {weak_from_this(), LayoutAttribute::centerY}; }

    // Layout.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSubviews();
    // How many times any view has laid out its subviews (layoutSubviews through layoutIfNeeded)
    // since the program started: lets a test see that a pass left unchanged views alone.
    static std::uint64_t layoutPassCount();
    virtual Size intrinsicContentSize() const;
    void invalidateIntrinsicContentSize();
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    // The part of the window's safe-area insets that this view overlaps.
    virtual EdgeInsets safeAreaInsets() const;

    // Drawing: draw() runs inside a recording graphics context; lastDrawing() keeps the result.
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    void displayIfNeeded();
    // Draws now, whether needed or not.
    void display();
    virtual void draw(const Rect& rect);
    const GraphicsContext* lastDrawing() const { return lastDrawing_.get(); }
    // How many times any view has drawn since the program started: lets a test see that a pass
    // drew nothing that did not change.
    static std::uint64_t displayCount();

    // Appearance.
    TraitCollection traitCollection() const;
    virtual void traitCollectionDidChange(const std::optional<TraitCollection>& previous);

    // Ends editing in this view and its subviews (resigns a text field); with `force`, whatever
    // its delegate says. True when nothing is left editing.
    bool endEditing(bool force);
    virtual bool isFirstResponder() const { return false; }
    virtual bool resignFirstResponder() { return true; }
    // Resigns whatever a delegate would say (endEditing with force).
    virtual void forceResignFirstResponder() {}

    // Interface files: called once the view tree of a nib or storyboard scene is built and its
    // outlets connected.
    virtual void awakeFromNib();
    // The outlet name the interface file gave the view (for the text snapshot); empty if none.
    const std::string& outletName() const { return outletName_; }
    void setOutletName(std::string name) { outletName_ = std::move(name); }

    // What the view shows in the window's text snapshot. None for a view that shows nothing of its
    // own: the snapshot describes its subviews instead. A view that describes itself speaks for its
    // subviews too (a button's title label is not listed again). Not const: a view may ask its
    // delegate (a picker its row titles).
    virtual std::optional<SnapshotText> snapshotText();

    // The controller whose root view this is, if any.
    std::shared_ptr<ViewController> owningViewController() const { return owningController_.lock(); }

    // Animations set their end values at once (the block runs now) and call the completion
    // (finished = true) on the main queue after delay + duration of virtual time. Every call is
    // recorded (AnimationRecorder).
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool)> completion = {});
    static void animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                        std::function<void(bool)> completion = {});
    static void animate(double duration, double delay, double springDamping, double initialSpringVelocity,
                        unsigned options, const std::function<void()>& animations,
                        std::function<void(bool)> completion = {});
    static void transition(const std::shared_ptr<View>& view, double duration, unsigned options,
                           const std::function<void()>& animations, std::function<void(bool)> completion = {});
    static void performWithoutAnimation(const std::function<void()>& actions);

protected:
    // The layer class of the view.
    virtual std::shared_ptr<Layer> makeLayer() const;
    // Before the bounds change to `newBounds` (a scroll, a new size); bounds() are still the old
    // ones.
    virtual void boundsWillChange(const Rect& newBounds);

private:
    friend class ViewController;
    friend class Window;

    Point toRoot(Point point) const;
    Point fromRoot(Point point) const;
    void notifyMovedToWindow();
    void resizeSubviews(Size oldSize);
    void applyConstraints();
    void updateLayerFrame();
    // Marks every ancestor as holding a view that needs layout (or display) and schedules the
    // window's pass when the view is in a window.
    void markAncestors(bool layout);
    void propagateTraitChange(const std::optional<TraitCollection>& previous);

    Rect bounds_;
    Point center_;
    AffineTransform transform_;
    bool hidden_ = false;
    double alpha_ = 1;
    std::optional<Color> backgroundColor_;
    EdgeInsets touchOutsets_;
    ContentMode contentMode_ = ContentMode::scaleToFill;
    int tag_ = 0;
    unsigned autoresizingMask_ = AutoresizingMask::none;
    bool translatesAutoresizing_ = true;
    bool userInteractionEnabled_ = true;
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
    // Some descendant needs layout (display): the next pass visits this subtree.
    bool subtreeNeedsLayout_ = false;
    bool subtreeNeedsDisplay_ = false;
    std::shared_ptr<Layer> layer_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    std::unique_ptr<GraphicsContext> lastDrawing_;
    std::string outletName_;
    std::weak_ptr<ViewController> owningController_;
};

}  // namespace ui
