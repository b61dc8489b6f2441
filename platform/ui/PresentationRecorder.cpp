#include "platform/ui/PresentationRecorder.h"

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
    records_.push_back({presenter->typeName(), presented->typeName(), presented, style, animated});
}

}  // namespace ui
