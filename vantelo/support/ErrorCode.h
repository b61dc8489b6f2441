#pragma once
#include <string_view>

namespace vantelo {

// General errors, reported in the "vantelo.error" domain under 9901 + the raw value.
enum class ErrorCode : int {
    lightSourceNotFound = 1,
    dliHoursFractionNotQuarter = 3,
    unknownLanguage = 4,
    audioSessionNotActivated = 6,
};

constexpr int rawValue(ErrorCode code) { return static_cast<int>(code); }

constexpr std::string_view message(ErrorCode code) {
    switch (code) {
        case ErrorCode::lightSourceNotFound: return "Could not find light source for the given key";
        case ErrorCode::dliHoursFractionNotQuarter: return "DLI hrs fraction must be dividable by ¼";
        case ErrorCode::unknownLanguage:
            return "iOS said that this lang matches best but we don't have it in our languages! Somethings is "
                   "clearly off!";
        case ErrorCode::audioSessionNotActivated:
            return "AVAudioSession in TouchControlService could not be set active. Find out why";
    }
    return {};
}

// The code under which the crash reporter records the error.
constexpr int recordedCode(ErrorCode code) { return 9901 + rawValue(code); }

}  // namespace vantelo
