#pragma once

namespace vantelo {

// Screenshot mode: fixed, presentable content instead of the camera. Start-up enters it, as its
// last step, when the process was launched with the argument "automated-screenshots".
class FastlaneAppConfiguration {
public:
    FastlaneAppConfiguration() = delete;

    static constexpr const char* launchArgument = "automated-screenshots";
    // The still frame the engine measures in this mode (an image of the resources).
    static constexpr const char* imageName = "spider-led-grayscale";

    // Presets the screens' settings, replaces the shared engine by a `TestCore` with in-memory
    // settings and has it measure the still frame once; every tick then smooths that one reading.
    static void configure();
};

}  // namespace vantelo
