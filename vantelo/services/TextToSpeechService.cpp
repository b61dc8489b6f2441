/*
 * Speaks text aloud through one synthesizer that is shared by every caller and created on first
 * use; speak builds an utterance that follows the assistive-technology speech settings, logs the
 * text and hands it on.
 */
#include "vantelo/services/TextToSpeechService.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"

namespace vantelo::TextToSpeechService {

av::SpeechSynthesizer& synthesizer() {
    static foundation::SharedInstance<av::SpeechSynthesizer> instance(
        [] { return std::make_shared<av::SpeechSynthesizer>(); });
    return instance.get();
}

void speak(const std::string& text) {
    if (text.empty()) return;
    av::SpeechUtterance utterance(text);
    utterance.prefersAssistiveTechnologySettings = true;
    foundation::log("Speaking: " + text);
    synthesizer().speak(utterance);
}

}  // namespace vantelo::TextToSpeechService
