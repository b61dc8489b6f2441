#pragma once
// The "DeveloperMode" storyboard: the developer screen, built in code as its interface file would
// build it, with its outlets and actions connected.

namespace vantelo {

void registerDeveloperModeStoryboard();

}  // namespace vantelo
