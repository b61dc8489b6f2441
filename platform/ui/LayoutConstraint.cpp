/*
 * Builds layout constraints and moves them in and out of the views that hold them. `make` fills a
 * new object through the private constructor, so every constraint lives in a `shared_ptr` and
 * `setActive` can pass `shared_from_this()` to a view. `setConstant` asks the holding view for
 * layout only when the value really changes. `setActive` installs the constraint in the view found
 * from its items or removes it from the view that holds it. `activate` and `deactivate` apply this
 * to each non-null entry.
 */
#include "platform/ui/LayoutConstraint.h"

#include "platform/ui/View.h"

namespace ui {

std::shared_ptr<LayoutConstraint> LayoutConstraint::make(const std::shared_ptr<View>& firstItem,
                                                         LayoutAttribute firstAttribute, LayoutRelation relation,
                                                         const std::shared_ptr<View>& secondItem,
                                                         LayoutAttribute secondAttribute, double multiplier,
                                                         double constant) {
    // `make_shared` cannot reach the private constructor, so the object is built with `new` and
    // wrapped here.
    std::shared_ptr<LayoutConstraint> constraint(new LayoutConstraint());
    constraint->first_ = firstItem;
    constraint->second_ = secondItem;
    constraint->firstAttribute_ = firstAttribute;
    constraint->secondAttribute_ = secondAttribute;
    constraint->relation_ = relation;
    constraint->multiplier_ = multiplier;
    constraint->constant_ = constant;
    return constraint;
}

void LayoutConstraint::setConstant(double constant) {
    // Screens set their constants again at every layout pass: the same value asks for no other.
    if (constant == constant_) return;
    constant_ = constant;
    if (auto view = installedView()) view->setNeedsLayout();
}

void LayoutConstraint::setActive(bool active) {
    // Activating an installed constraint, or deactivating one that is not installed, does nothing,
    // so the constraint is never added to a view twice.
    if (active == isActive()) return;
    if (!active) {
        if (auto view = installedView()) view->removeConstraint(shared_from_this());
        return;
    }
    auto first = firstItem();
    auto second = secondItem();
    std::shared_ptr<View> holder;
    // With both items present the holder is their closest common ancestor; with only the first
    // item, the item itself. If the first item is gone or no holder is found, nothing is added and
    // the constraint stays inactive.
    if (first && second) {
        holder = View::commonAncestor(*first, *second);
    } else if (first) {
        holder = first;
    }
    if (holder) holder->addConstraint(shared_from_this());
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& constraint : constraints) {
        if (constraint) constraint->setActive(true);
    }
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& constraint : constraints) {
        if (constraint) constraint->setActive(false);
    }
}

}  // namespace ui
