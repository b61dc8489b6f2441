/*
 * Builds the current traits from the application's appearance and the main screen's scale.
 */
#include "platform/ui/TraitCollection.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace ui {

TraitCollection TraitCollection::current() {
    return {Application::shared().userInterfaceStyle(), Screen::main().scale()};
}

}  // namespace ui
