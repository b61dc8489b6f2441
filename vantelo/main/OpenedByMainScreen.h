#pragma once
#include <memory>

#include "vantelo/main/ReturnedToMainDelegate.h"

namespace vantelo {

// A screen above this library that the main screen opens by storyboard name and that must learn
// it was opened from there (it resumes measuring when it goes). The main screen hands itself over
// weakly.
class OpenedByMainScreen {
public:
    virtual ~OpenedByMainScreen() = default;
    virtual void setMainViewDelegate(std::weak_ptr<ReturnedToMainDelegate> delegate) = 0;
};

}  // namespace vantelo
