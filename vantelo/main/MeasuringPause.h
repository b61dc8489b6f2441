#pragma once
// The convention of the screens that pause measuring while they are shown (settings, guides, the
// alert screen, the diffuser-required screen): pauseMeasuring() in their viewWillAppear, after the
// base class's; resumeMeasuring() in their viewWillDisappear, before the base class's.
#include <memory>

namespace ui {
class ViewController;
}

namespace vantelo {

class ReturnedToMainDelegate;

// Stops the camera, puts the engine on hold without telling anyone (the pages keep their last
// values) and lets the device sleep while the pausing screen is up.
void pauseMeasuring();

// Only when `screen` itself is being dismissed and the main screen opened it (`mainViewDelegate`
// still there): unless the user latched the hold, starts the camera, releases the engine, posts
// the engine's three updates once so that every page redraws, and keeps the screen awake again;
// then, latched or not, lets the main screen show the hold state. Anything else resumes nothing:
// the engine stays paused for the screen that comes back.
void resumeMeasuring(const ui::ViewController& screen, const std::weak_ptr<ReturnedToMainDelegate>& mainViewDelegate);

}  // namespace vantelo
