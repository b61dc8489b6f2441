/*
 * Converts a touch's stored window location into any view's coordinates.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace ui {

Point Touch::location(const View* view) const { return view ? view->convertFrom(location_, nullptr) : location_; }

}  // namespace ui
