/*
 * Returns the one shared recorder and appends records, first passing the list to foundation's
 * releaseExpired, keyed on each record's view, and afterwards to keepRecent.
 */
#include "platform/ui/AnimationRecorder.h"

#include "platform/foundation/RecentRecords.h"
#include "platform/foundation/SharedInstance.h"

namespace ui {

AnimationRecorder& AnimationRecorder::shared() {
    static foundation::SharedInstance<AnimationRecorder> instance([] { return std::make_shared<AnimationRecorder>(); });
    return instance.get();
}

void AnimationRecorder::record(AnimationRecord record) {
    foundation::releaseExpired(records_, &AnimationRecord::view);
    records_.push_back(std::move(record));
    foundation::keepRecent(records_);
}

}  // namespace ui
