#pragma once
// A layout constraint: firstItem.attribute (relation) secondItem.attribute × multiplier + constant.
// A constraint is an object a screen keeps: it can change its constant, remove it from a view and
// add it again. It holds its items weakly (the views own the constraints installed on them).
//
// The headless layout applies the equality constraints a view's superview (or the view itself)
// holds when the superview lays out its subviews; see View::layoutSubviews.
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;

enum class LayoutAttribute { left, right, top, bottom, leading, trailing, width, height, centerX, centerY, notAnAttribute };
enum class LayoutRelation { lessThanOrEqual, equal, greaterThanOrEqual };

class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    static std::shared_ptr<LayoutConstraint> make(const std::shared_ptr<View>& firstItem, LayoutAttribute firstAttribute,
                                                  LayoutRelation relation, const std::shared_ptr<View>& secondItem,
                                                  LayoutAttribute secondAttribute, double multiplier = 1,
                                                  double constant = 0);
    LayoutConstraint(const LayoutConstraint&) = delete;
    LayoutConstraint& operator=(const LayoutConstraint&) = delete;

    std::shared_ptr<View> firstItem() const { return first_.lock(); }
    std::shared_ptr<View> secondItem() const { return second_.lock(); }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    LayoutRelation relation() const { return relation_; }
    double multiplier() const { return multiplier_; }

    double constant() const { return constant_; }
    // Marks the view that holds the constraint for layout.
    void setConstant(double constant);
    float priority() const { return priority_; }
    void setPriority(float priority) { priority_ = priority; }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

    // Installed in a view.
    bool isActive() const { return installedView() != nullptr; }
    // Activation installs the constraint in the closest common ancestor of its items.
    void setActive(bool active);
    std::shared_ptr<View> installedView() const { return installedOn_.lock(); }
    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

private:
    LayoutConstraint() = default;
    friend class View;

    std::weak_ptr<View> first_;
    std::weak_ptr<View> second_;
    LayoutAttribute firstAttribute_ = LayoutAttribute::notAnAttribute;
    LayoutAttribute secondAttribute_ = LayoutAttribute::notAnAttribute;
    LayoutRelation relation_ = LayoutRelation::equal;
    double multiplier_ = 1;
    double constant_ = 0;
    float priority_ = 1000;
    std::string identifier_;
    std::weak_ptr<View> installedOn_;
};

}  // namespace ui
