#pragma once
#include <memory>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ViewController.h"

namespace vantelo {

// The busy overlay: a large white spinner, centred, on a translucent black view.
class SpinnerViewController : public ui::ViewController {
public:
    SpinnerViewController();

    const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }
    void loadView() override;

private:
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
};

}  // namespace vantelo
