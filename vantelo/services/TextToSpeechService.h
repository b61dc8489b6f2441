#pragma once
#include <string>

#include "platform/av/SpeechSynthesizer.h"

namespace vantelo {

// Speaks readings aloud in speech mode.
namespace TextToSpeechService {

// Queues `text` behind anything still being spoken; the empty text is ignored.
void speak(const std::string& text);
// The one synthesizer, made on first use.
av::SpeechSynthesizer& synthesizer();

}  // namespace TextToSpeechService

}  // namespace vantelo
