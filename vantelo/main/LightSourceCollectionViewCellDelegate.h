#pragma once
#include <string>

namespace vantelo {

// Hears the key of a light-source cell that was tapped.
class LightSourceCollectionViewCellDelegate {
public:
    virtual ~LightSourceCollectionViewCellDelegate() = default;
    virtual void lightSourceCellTapped(const std::string& key) = 0;
};

}  // namespace vantelo
