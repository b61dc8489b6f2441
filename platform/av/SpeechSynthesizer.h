#pragma once
// Speaks utterances one after another, each queued behind those still being spoken. Every
// utterance is recorded (`spokenUtterances`, the newest ones, foundation/RecentRecords.h) for tests. What becomes audible depends on the
// output, chosen once for the process: `none` (the default: record only, as tests want) or
// `audible`, which the program sets: each text is then handed to the speech command, espeak-ng,
// through its standard input (started with an argument list, never through a shell), or printed
// on standard output when the machine has no such command. Speaking happens on the
// synthesizer's own serial queue, never on the caller's thread. Safe from any thread.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/av/SpeechUtterance.h"
#include "platform/foundation/DispatchQueue.h"

namespace av {

class SpeechSynthesizer {
public:
    enum class Output { none, audible };

    SpeechSynthesizer();
    SpeechSynthesizer(const SpeechSynthesizer&) = delete;
    SpeechSynthesizer& operator=(const SpeechSynthesizer&) = delete;

    void speak(const SpeechUtterance& utterance);
    std::vector<SpeechUtterance> spokenUtterances() const;
    foundation::DispatchQueue& queue() { return *queue_; }

    static void setOutput(Output output);
    static Output output();
    // The command that reads a text on its standard input and speaks it; {"espeak-ng", "--stdin"}
    // unless changed. Its output is discarded.
    static void setSpeechCommand(std::vector<std::string> arguments);
    static std::vector<std::string> speechCommand();

    // Runs the speech command for `text` and waits for it; false when it could not be started.
    static bool runSpeechCommand(const std::vector<std::string>& arguments, const std::string& text);

private:
    mutable std::mutex mutex_;
    std::vector<SpeechUtterance> spoken_;
    std::shared_ptr<foundation::DispatchQueue> queue_;
};

}  // namespace av
