/*
 * Turns anchor calls into LayoutConstraint::make calls: each public method fixes a relation and
 * either the other anchor, with multiplier 1 unless one is given, or no second item for a
 * constant. make locks the weak view pointers at the moment of the call, so a view already
 * destroyed reaches the constraint as null.
 */
#include "platform/ui/LayoutAnchor.h"

#include "platform/ui/View.h"

namespace ui {

std::shared_ptr<LayoutConstraint> LayoutAnchor::make(LayoutRelation relation, const LayoutAnchor* other,
                                                     double multiplier, double constant) const {
    // With no other anchor, the second item is null and notAnAttribute; the multiplier of 1 is
    // passed anyway.
    return LayoutConstraint::make(view_.lock(), attribute_, relation, other ? other->view_.lock() : nullptr,
                                  other ? other->attribute_ : LayoutAttribute::notAnAttribute, multiplier, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& other, double constant) const {
    return make(LayoutRelation::equal, &other, 1, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualTo(const LayoutAnchor& other,
                                                                               double constant) const {
    return make(LayoutRelation::greaterThanOrEqual, &other, 1, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualTo(const LayoutAnchor& other,
                                                                            double constant) const {
    return make(LayoutRelation::lessThanOrEqual, &other, 1, constant);
}
// The only form that takes a multiplier, for example width equal to another width × 0.5 + 10.
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& other, double multiplier,
                                                                  double constant) const {
    return make(LayoutRelation::equal, &other, multiplier, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToConstant(double constant) const {
    return make(LayoutRelation::equal, nullptr, 1, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualToConstant(double constant) const {
    return make(LayoutRelation::greaterThanOrEqual, nullptr, 1, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualToConstant(double constant) const {
    return make(LayoutRelation::lessThanOrEqual, nullptr, 1, constant);
}

}  // namespace ui
