/*
 * Maintains the layer tree: each parent owns its sublayers through shared pointers, each child
 * points back weakly, and insertion detaches a layer before adding it.
 */
#include "platform/ui/Layer.h"

#include <algorithm>

namespace ui {

void Layer::addSublayer(std::shared_ptr<Layer> layer) { insertSublayer(std::move(layer), sublayers_.size()); }

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    // Detaching first keeps a re-added layer from appearing twice, even when it goes back into the
    // same parent.
    layer->removeFromSuperlayer();
    layer->superlayer_ = weak_from_this();
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
}

void Layer::removeFromSuperlayer() {
    auto parent = superlayer_.lock();
    superlayer_.reset();
    if (!parent) return;
    auto& siblings = parent->sublayers_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const auto& l) { return l.get() == this; }),
                   siblings.end());
}

}  // namespace ui
