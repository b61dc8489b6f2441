#pragma once

namespace ui {

// How a presented controller covers its presenter. `automatic` is a page sheet for ordinary
// controllers; alerts and action sheets cover the whole screen without removing the presenter.
enum class ModalPresentationStyle {
    automatic,
    fullScreen,
    pageSheet,
    formSheet,
    currentContext,
    overFullScreen,
    overCurrentContext,
    popover,
};

// Whether the presenter leaves the screen (and disappears) under this style.
constexpr bool coversPresenter(ModalPresentationStyle style) {
    return style == ModalPresentationStyle::fullScreen || style == ModalPresentationStyle::currentContext;
}

}  // namespace ui
