/*
 * Keeps a button's title, title colour, attributed title and images in per-state maps, and every
 * read falls back to the normal state's entry. The title, colour and image setters and the
 * enabled, selected and highlighted overrides all run through change(), which compares a Shown
 * snapshot from before and after. Subviews, intrinsic size and display are updated only when that
 * snapshot differs. The title label and image view are made on first request and then filled in
 * full by refresh(). After that, updateSubviews copies the current state's values into whichever
 * of the two exist.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"

namespace ui {

Button::Button(Rect frame) : Control(frame) {}

std::optional<std::string> Button::title(unsigned state) const { return lookup(titles_, state); }

void Button::setTitle(std::optional<std::string> title, unsigned state) {
    // The lambda moves `title` in by reference. A nullopt erases the state's entry, so that state
    // shows the normal state's title again.
    change([&] { store(titles_, std::move(title), state); });
}

std::optional<Color> Button::titleColor(unsigned state) const { return lookup(titleColors_, state); }

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
    change([&] { store(titleColors_, std::move(color), state); });
}

std::optional<AttributedString> Button::attributedTitle(unsigned state) const { return lookup(attributedTitles_, state); }

void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state) {
    change([&] { store(attributedTitles_, std::move(title), state); });
}

// value_or(nullptr) gives null when neither the state nor the normal state has an image.
std::shared_ptr<const Image> Button::image(unsigned state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setImage(std::shared_ptr<const Image> image, unsigned state) {
    change([&] {
        // A null image erases the entry rather than storing null, so lookup falls through to the
        // normal state's image.
        if (image) images_[state] = std::move(image);
        else images_.erase(state);
    });
}

std::shared_ptr<const Image> Button::backgroundImage(unsigned state) const {
    return lookup(backgroundImages_, state).value_or(nullptr);
}

void Button::setBackgroundImage(std::shared_ptr<const Image> image, unsigned state) {
    // A null image erases the state's entry, so reads fall back to the normal state's background
    // image.
    if (image) backgroundImages_[state] = std::move(image);
    else backgroundImages_.erase(state);
}

std::string Button::displayedTitle() const {
    // An attributed title wins over the plain title, and only its characters are returned.
    if (auto attributed = currentAttributedTitle()) return attributed->string();
    return currentTitle().value_or("");
}

std::shared_ptr<Label> Button::titleLabel() {
    if (!titleLabel_) {
        // The label starts out covering the whole bounds, with centred text.
        titleLabel_ = std::make_shared<Label>(Rect(Point{0, 0}, bounds().size));
        titleLabel_->setTextAlignment(TextAlignment::center);
        addSubview(titleLabel_);
        // refresh rather than change(): the new label has nothing to compare against. Its font now
        // feeds intrinsicContentSize, so the size is invalidated unconditionally.
        refresh();
    }
    return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>(Rect(Point{0, 0}, bounds().size));
        addSubview(imageView_);
        refresh();
    }
    return imageView_;
}

// The three flags are part of the snapshot, so a state change counts even when the fallback shows
// the same title and image.
Button::Shown Button::shown() const {
    return {currentAttributedTitle(), currentTitle(), titleColor(state()), currentImage(), isEnabled(), isSelected(),
            isHighlighted()};
}

void Button::changed(Size sizeBefore) {
    updateSubviews();
    // sizeBefore was measured before the change was applied, so a layout is requested only when
    // the size really moved.
    if (intrinsicContentSize() != sizeBefore) invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Button::refresh() {
    updateSubviews();
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Button::updateSubviews() {
    if (titleLabel_) {
        if (auto attributed = currentAttributedTitle()) {
            titleLabel_->setAttributedText(attributed);
        } else {
            titleLabel_->setText(currentTitle());
        }
        // With no colour for this state or for normal, the label keeps whatever colour it last
        // had.
        if (auto color = titleColor(state())) titleLabel_->setTextColor(*color);
    }
    if (imageView_) imageView_->setImage(currentImage());
}

void Button::setEnabled(bool enabled) {
    change([&] { Control::setEnabled(enabled); });
}

void Button::setSelected(bool selected) {
    change([&] { Control::setSelected(selected); });
}

void Button::setHighlighted(bool highlighted) {
    change([&] { Control::setHighlighted(highlighted); });
}

Size Button::intrinsicContentSize() const {
    // The title as its label sets it, on one line.
    const Font font = titleLabel_ ? titleLabel_->font() : Font();
    double width = 0;
    std::optional<AttributedString> title = currentAttributedTitle();
    // The plain title is wrapped so that both kinds of title are measured by the same layout.
    if (!title && currentTitle()) title = AttributedString(*currentTitle());
    if (title) {
        const TextLayout set(*title, font, 0, 1);
        // The width is that of the widest laid-out line.
        for (const auto& line : set.lines()) width = std::max(width, line.width);
    }
    // The height is one line of the font even when there is no title.
    double height = font.lineHeight();
    if (auto picture = currentImage()) {
        // The image sits beside the text. Example: title 40 wide, line height 20 and image 16×24
        // give {56, 24}.
        width += picture->size().width;
        height = std::max(height, picture->size().height);
    }
    return {width, height};
}

std::optional<SnapshotText> Button::snapshotText() {
    std::string shown = displayedTitle();
    if (shown.empty() && currentImage()) {
        // A picture says what it shows by its resource name, where it has one.
        const std::string& name = currentImage()->name();
        shown = name.empty() ? "(image)" : "(image " + name + ")";
    }
    // With nothing to show, no text is given and the state suffixes are not added.
    if (shown.empty()) return SnapshotText{"button", std::nullopt};
    // Example: a disabled, selected "OK" reads "OK (disabled) (selected)".
    if (!isEnabled()) shown += " (disabled)";
    if (isSelected()) shown += " (selected)";
    return SnapshotText{"button", std::move(shown)};
}

}  // namespace ui
