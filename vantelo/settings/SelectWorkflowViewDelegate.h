#pragma once
#include <string>

namespace vantelo {

// Told which row of the settings was tapped, by the row's key.
class SelectWorkflowViewDelegate {
public:
    virtual ~SelectWorkflowViewDelegate() = default;
    virtual void workflowSelected(const std::string& key) = 0;
};

}  // namespace vantelo
