#pragma once

namespace vantelo {

// The settings screen as the detection confirmation sees it: told when the confirmation goes,
// whatever the user chose, so that the settings' switch shows the engine's state again. Held
// weakly by the confirmation.
class DiffuserDetectionDelegate {
public:
    virtual ~DiffuserDetectionDelegate() = default;
    virtual void diffuserDetectionStateChanged() = 0;
};

}  // namespace vantelo
