#pragma once
// The "Settings" storyboard: the settings screen, the diffuser selection and the detection
// confirmation, and the nibs of the settings' rows. Each scene builds its view tree in code for
// the screen it is shown on, connects the outlets and the actions, and applies the styling that
// comes with the outlets. The language picker and the accessory placement screens join this
// storyboard from their own libraries.

namespace vantelo {

void registerSettingsStoryboard();

}  // namespace vantelo
