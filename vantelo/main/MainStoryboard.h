#pragma once
// The "Main" storyboard: the main screen (its initial scene), the measurement pager embedded in
// it and the measurement pages. Each scene builds its view tree in code for the screen it is
// shown on (laid out for a 390 × 844 point portrait phone, and in proportion on the others),
// connects the outlets and the actions, and applies the styling that comes with the outlets.

namespace vantelo {

void registerMainStoryboard();

}  // namespace vantelo
