/*
 * Adds one record to the shared recorder for each presentation: both type names, a weak pointer to
 * the presented controller, the style and whether it was animated.
 */
#include "platform/ui/PresentationRecorder.h"

#include "platform/foundation/RecentRecords.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/ui/ViewController.h"

namespace ui {

PresentationRecorder& PresentationRecorder::shared() {
    static foundation::SharedInstance<PresentationRecorder> instance(
        [] { return std::make_shared<PresentationRecorder>(); });
    return instance.get();
}

void PresentationRecorder::record(const std::shared_ptr<ViewController>& presenter,
                                  const std::shared_ptr<ViewController>& presented, ModalPresentationStyle style,
                                  bool animated) {
    // The RecentRecords helpers run on the controller field before the append and trim the list to
    // the newest records after it.
    foundation::releaseExpired(records_, &PresentationRecord::controller);
    // Both controllers are dereferenced for their type names, so neither may be null; only a weak
    // pointer to the presented one is stored.
    records_.push_back({presenter->typeName(), presented->typeName(), presented, style, animated});
    foundation::keepRecent(records_);
}

}  // namespace ui
