#pragma once
// The presentations, in order: who presented what, with which style; the newest ones only
// (foundation/RecentRecords.h), and none holds a closed screen's memory.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ModalPresentationStyle.h"

namespace ui {

class ViewController;

struct PresentationRecord {
    std::string presenter;  // type names
    std::string presented;
    std::weak_ptr<ViewController> controller;  // empty once the controller is gone
    ModalPresentationStyle style = ModalPresentationStyle::automatic;
    bool animated = false;
};

class PresentationRecorder {
public:
    static PresentationRecorder& shared();

    void record(const std::shared_ptr<ViewController>& presenter, const std::shared_ptr<ViewController>& presented,
                ModalPresentationStyle style, bool animated);
    const std::vector<PresentationRecord>& records() const { return records_; }
    // The most recent presented controller of type T, if it still lives.
    template <typename T>
    std::shared_ptr<T> last() const {
        for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
            if (auto c = std::dynamic_pointer_cast<T>(it->controller.lock())) return c;
        }
        return nullptr;
    }
    void clear() { records_.clear(); }

private:
    std::vector<PresentationRecord> records_;
};

}  // namespace ui
