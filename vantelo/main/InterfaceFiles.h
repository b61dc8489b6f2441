#pragma once
// Registers the application's interface files (nibs, and storyboards as screens arrive) with the
// platform's registries, as the phone finds them in the application bundle. The program calls it
// once at start; tests that load these files call it in their set-up.

namespace vantelo {

void registerInterfaceFiles();

}  // namespace vantelo
