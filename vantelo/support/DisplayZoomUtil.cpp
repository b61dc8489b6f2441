#include "vantelo/support/DisplayZoomUtil.h"

#include <memory>

#include "platform/foundation/SharedInstance.h"
#include "platform/ui/Screen.h"

namespace vantelo {
namespace {

// The screen refuses scales that are not positive and finite, so the quotient is always usable.
foundation::SharedInstance<double> factor([] {
    auto& screen = ui::Screen::main();
    return std::make_shared<double>(screen.scale() / screen.nativeScale());
});

}  // namespace

double DisplayZoomUtil::zoomFactor() { return factor.get(); }

}  // namespace vantelo
