#pragma once
#include <memory>
#include <string>

namespace ui {

class Image;

// The image `name` of the resources, which must exist: a missing or undecodable image is a
// programming error naming it (nullptr outside development builds).
std::shared_ptr<const Image> requiredImage(const std::string& name);

}  // namespace ui
