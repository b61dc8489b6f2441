/*
 * Looks up a resource image by name and reports a programming error when the lookup gives nothing.
 */
#include "platform/ui/ImageResource.h"

#include "platform/ui/Image.h"
#include "platform/ui/InterfaceError.h"

namespace ui {

std::shared_ptr<const Image> requiredImage(const std::string& name) {
    auto image = Image::named(name);
    if (!image) reportProgrammingError("no image named \"" + name + "\" in the resources");
    return image;
}

}  // namespace ui
