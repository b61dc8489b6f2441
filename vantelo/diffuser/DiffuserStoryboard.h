#pragma once
// The diffuser help screens (storyboard "Diffuser") and the accessory placement screens, which
// live in storyboard "Settings" beside the settings screen that opens them. Each scene builds its
// view tree in code for the screen it is shown on and connects the outlets and actions.

namespace vantelo {

void registerDiffuserStoryboard();

}  // namespace vantelo
