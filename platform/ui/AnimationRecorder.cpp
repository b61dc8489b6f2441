#include "platform/ui/AnimationRecorder.h"

#include "platform/foundation/SharedInstance.h"

namespace ui {

AnimationRecorder& AnimationRecorder::shared() {
    static foundation::SharedInstance<AnimationRecorder> instance([] { return std::make_shared<AnimationRecorder>(); });
    return instance.get();
}

}  // namespace ui
