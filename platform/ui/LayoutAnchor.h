/*
 * Pairs a weak view reference with one attribute, so an anchor builds a fresh constraint on each
 * call and does not keep its view alive.
 */
#pragma once
// An edge, centre or dimension of a view, to make constraints from (the platform's anchors).
#include <memory>

#include "platform/ui/LayoutConstraint.h"

namespace ui {

class LayoutAnchor {
public:
    LayoutAnchor(std::weak_ptr<View> view, LayoutAttribute attribute) : view_(std::move(view)), attribute_(attribute) {}

    // The constant defaults to 0, so a.constraintEqualTo(b) ties the two attributes together
    // exactly.
    std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutAnchor& other, double constant = 0) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualTo(const LayoutAnchor& other, double constant = 0) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualTo(const LayoutAnchor& other, double constant = 0) const;
    // Dimensions.
    std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutAnchor& other, double multiplier, double constant) const;
    std::shared_ptr<LayoutConstraint> constraintEqualToConstant(double constant) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualToConstant(double constant) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualToConstant(double constant) const;

    LayoutAttribute attribute() const { return attribute_; }

private:
    std::shared_ptr<LayoutConstraint> make(LayoutRelation relation, const LayoutAnchor* other, double multiplier,
                                           double constant) const;

    // Weak, so an anchor kept after its view is gone gives constraints with a null first item
    // rather than keeping the view.
    std::weak_ptr<View> view_;
    LayoutAttribute attribute_;
};

}  // namespace ui
