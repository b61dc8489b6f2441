// The speech synthesizer records every utterance and, when audible, hands each text to the
// speech command on its standard input, one after another on its own queue.
#include "platform/av/SpeechSynthesizer.h"

#include <gtest/gtest.h>

#include "platform/foundation/Paths.h"
#include "tests/support/TestEnvironment.h"

namespace av {
namespace {

class SpeechSynthesizerTest : public ::testing::Test {
protected:
    ~SpeechSynthesizerTest() override {
        SpeechSynthesizer::setOutput(SpeechSynthesizer::Output::none);
        SpeechSynthesizer::setSpeechCommand({"espeak-ng", "--stdin"});
    }
    vantelo::test::TestEnvironment env;
};

TEST_F(SpeechSynthesizerTest, WithoutAudibleOutputNothingIsStarted) {
    SpeechSynthesizer synthesizer;
    synthesizer.speak(SpeechUtterance("one"));
    EXPECT_EQ(synthesizer.queue().pendingCount(), 0u);
    EXPECT_EQ(synthesizer.spokenUtterances(), std::vector<SpeechUtterance>{SpeechUtterance("one")});
}

TEST_F(SpeechSynthesizerTest, AudibleTextsGoToTheCommandInOrderAsInputNotArguments) {
    const auto file = env.directory() / "spoken.txt";
    // `tee -a FILE` stands in for the speech engine: it appends what it reads to the file.
    SpeechSynthesizer::setSpeechCommand({"tee", "-a", file.string()});
    SpeechSynthesizer::setOutput(SpeechSynthesizer::Output::audible);
    SpeechSynthesizer synthesizer;
    synthesizer.speak(SpeechUtterance("806 micromoles"));
    synthesizer.speak(SpeechUtterance("--help; rm -rf / $(x)"));
    EXPECT_EQ(synthesizer.queue().pendingCount(), 2u) << "nothing is spoken on the caller's thread";
    synthesizer.queue().drain();
    EXPECT_EQ(foundation::readFile(file), "806 micromoles\n--help; rm -rf / $(x)\n");
}

TEST_F(SpeechSynthesizerTest, AMissingCommandIsReportedAsNotStarted) {
    EXPECT_FALSE(SpeechSynthesizer::runSpeechCommand({"vantelo-no-such-speech-command"}, "x"));
    EXPECT_FALSE(SpeechSynthesizer::runSpeechCommand({}, "x"));
}

}  // namespace
}  // namespace av
