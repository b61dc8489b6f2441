#pragma once
// A text to be spoken, with the preference for the user's assistive-technology speech settings.
#include <string>

namespace av {

struct SpeechUtterance {
    explicit SpeechUtterance(std::string text) : speechString(std::move(text)) {}
    std::string speechString;
    bool prefersAssistiveTechnologySettings = false;
    bool operator==(const SpeechUtterance&) const = default;
};

}  // namespace av
