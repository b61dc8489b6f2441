#pragma once
// The guide screens on their storyboards: the guide web view on "Main" and the language picker on
// "Settings", each building its view tree in code for the screen it is shown on. Registering them
// also hands the network monitor the guide cache's refresh, which runs each time the device comes
// online.

namespace vantelo {

void registerGuidesStoryboard();

}  // namespace vantelo
