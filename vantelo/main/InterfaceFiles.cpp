/*
 * Registers both tooltip nibs and then the main storyboard with the platform.
 */
#include "vantelo/main/InterfaceFiles.h"

#include "vantelo/main/DiffuserTooltipView.h"
#include "vantelo/main/MainStoryboard.h"
#include "vantelo/main/TextTooltipView.h"

namespace vantelo {

void registerInterfaceFiles() {
    TextTooltipView::registerNib();
    DiffuserTooltipView::registerNib();
    registerMainStoryboard();
}

}  // namespace vantelo
