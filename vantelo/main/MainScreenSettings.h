#pragma once
// Keys of the settings the main screen and its pages read (the settings screen, the terms screen
// and the walkthrough write most of them). Opaque names are those the installed base already has.
#include <string>

namespace vantelo::MainScreenSettings {

inline const std::string hasAcceptedTermsKey = "hasAcceptedTerms";
inline const std::string hasViewedWalkthroughKey = "hasViewedWalkthrough";
inline const std::string developerModeKey = "QDbTVTB2wQ";
inline const std::string positionIndicatorKey = "positionIndicator";
inline const std::string openCountSinceOnboardingKey = "openCountSinceOnboarding";
inline const std::string latchingHoldKey = "DJZGXkV13p";
inline const std::string advancedReadingsKey = "advancedReadings";
inline const std::string speechModeKey = "viEI8MRmkG";

}  // namespace vantelo::MainScreenSettings
