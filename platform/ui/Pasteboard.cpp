/*
 * Gives the one general pasteboard, created on first use and held by a shared instance.
 */
#include "platform/ui/Pasteboard.h"

#include <memory>

#include "platform/foundation/SharedInstance.h"

namespace ui {

Pasteboard& Pasteboard::general() {
    static foundation::SharedInstance<Pasteboard> instance([] { return std::make_shared<Pasteboard>(); });
    return instance.get();
}

}  // namespace ui
