// Speech mode: texts are queued on the one synthesizer; the empty text is ignored.
#include "vantelo/services/TextToSpeechService.h"

#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

namespace vantelo {
namespace {

TEST(TextToSpeechServiceTest, TextsAreSpokenInOrderPreferringAssistiveSettings) {
    test::TestEnvironment env;
    // An empty text is neither spoken nor logged, while a single space is both, so only the empty
    // text is skipped.
    TextToSpeechService::speak("");
    EXPECT_TRUE(TextToSpeechService::synthesizer().spokenUtterances().empty());
    EXPECT_TRUE(env.logLines().empty());

    TextToSpeechService::speak("806 micromoles");
    TextToSpeechService::speak(" ");
    auto spoken = TextToSpeechService::synthesizer().spokenUtterances();
    ASSERT_EQ(spoken.size(), 2u);
    EXPECT_EQ(spoken[0].speechString, "806 micromoles");
    EXPECT_EQ(spoken[1].speechString, " ");
    // Utterances keep the call order on the one shared synthesizer, and the first prefers the
    // assistive settings.
    EXPECT_TRUE(spoken[0].prefersAssistiveTechnologySettings);
    EXPECT_TRUE(env.logged("Speaking: 806 micromoles"));
    EXPECT_TRUE(env.logged("Speaking:  "));
}

}  // namespace
}  // namespace vantelo
