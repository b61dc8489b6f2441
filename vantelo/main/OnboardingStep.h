#pragma once
// The steps of the onboarding walkthrough, in order, and the rule by which one follows another.
#include <array>
#include <string_view>

namespace vantelo {

enum class OnboardingStep {
    NOT_ONBOARDING,
    WHY_FRONTCAM,
    REQUEST_CAM_ACCESS,
    SWIPE_TO_CHANGE_MEASUREMENT,
    SELECT_LIGHT_SOURCE,
    SWIPE_TO_SEE_ALL_LIGHT_SOURCES,
    TAP_TO_ACTIVATE,
    GREAT_FINISHED,
    PRO_TIP,
};

namespace OnboardingSteps {

inline constexpr std::array<OnboardingStep, 9> allCases = {
    OnboardingStep::NOT_ONBOARDING,       OnboardingStep::WHY_FRONTCAM,
    OnboardingStep::REQUEST_CAM_ACCESS,   OnboardingStep::SWIPE_TO_CHANGE_MEASUREMENT,
    OnboardingStep::SELECT_LIGHT_SOURCE,  OnboardingStep::SWIPE_TO_SEE_ALL_LIGHT_SOURCES,
    OnboardingStep::TAP_TO_ACTIVATE,      OnboardingStep::GREAT_FINISHED,
    OnboardingStep::PRO_TIP,
};

// The case's name, as the analytics step parameter carries it.
constexpr std::string_view name(OnboardingStep step) {
    switch (step) {
        case OnboardingStep::NOT_ONBOARDING: return "NOT_ONBOARDING";
        case OnboardingStep::WHY_FRONTCAM: return "WHY_FRONTCAM";
        case OnboardingStep::REQUEST_CAM_ACCESS: return "REQUEST_CAM_ACCESS";
        case OnboardingStep::SWIPE_TO_CHANGE_MEASUREMENT: return "SWIPE_TO_CHANGE_MEASUREMENT";
        case OnboardingStep::SELECT_LIGHT_SOURCE: return "SELECT_LIGHT_SOURCE";
        case OnboardingStep::SWIPE_TO_SEE_ALL_LIGHT_SOURCES: return "SWIPE_TO_SEE_ALL_LIGHT_SOURCES";
        case OnboardingStep::TAP_TO_ACTIVATE: return "TAP_TO_ACTIVATE";
        case OnboardingStep::GREAT_FINISHED: return "GREAT_FINISHED";
        case OnboardingStep::PRO_TIP: return "PRO_TIP";
    }
    return {};
}

// Whether the walkthrough may move from `current` to `next`: leaving it is always allowed, the
// first step and the hold tip start only from outside a walkthrough, every other step follows the
// one declared just before it. Triggers may fire at any time; this rule makes them count only at
// the right step.
constexpr bool canEnter(OnboardingStep next, OnboardingStep current) {
    switch (next) {
        case OnboardingStep::NOT_ONBOARDING: return true;
        case OnboardingStep::WHY_FRONTCAM:
        case OnboardingStep::PRO_TIP: return current == OnboardingStep::NOT_ONBOARDING;
        default: return static_cast<int>(current) + 1 == static_cast<int>(next);
    }
}

}  // namespace OnboardingSteps

}  // namespace vantelo
