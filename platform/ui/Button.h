#pragma once
// A button. Title, title colour, attributed title and images are kept per state; a state without
// its own value shows the normal state's, as on the platform, so a highlighted, disabled or
// selected button keeps its text. An attributed title wins over the plain title of the same state.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"

namespace ui {

class Image;
class ImageView;
class Label;

class Button : public Control {
public:
    explicit Button(Rect frame = {});

    // The value for `state`, else the normal state's.
    std::optional<std::string> title(unsigned state) const;
    void setTitle(std::optional<std::string> title, unsigned state);
    std::optional<Color> titleColor(unsigned state) const;
    void setTitleColor(std::optional<Color> color, unsigned state);
    std::optional<AttributedString> attributedTitle(unsigned state) const;
    void setAttributedTitle(std::optional<AttributedString> title, unsigned state);
    std::shared_ptr<const Image> image(unsigned state) const;
    void setImage(std::shared_ptr<const Image> image, unsigned state);
    std::shared_ptr<const Image> backgroundImage(unsigned state) const;
    void setBackgroundImage(std::shared_ptr<const Image> image, unsigned state);

    // For the current state.
    std::optional<std::string> currentTitle() const { return title(state()); }
    std::optional<AttributedString> currentAttributedTitle() const { return attributedTitle(state()); }
    std::shared_ptr<const Image> currentImage() const { return image(state()); }
    // The text a person reads on the button now.
    std::string displayedTitle() const;

    // The label and image view that show the current title and image.
    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<ImageView> imageView();

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    Size intrinsicContentSize() const override;

    std::optional<SnapshotText> snapshotText() override;

private:
    template <typename V>
    static std::optional<V> lookup(const std::map<unsigned, V>& values, unsigned state) {
        if (auto it = values.find(state); it != values.end()) return it->second;
        if (auto it = values.find(ControlState::normal); it != values.end()) return it->second;
        return std::nullopt;
    }
    template <typename V>
    static void store(std::map<unsigned, V>& values, std::optional<V> value, unsigned state) {
        if (value) values[state] = std::move(*value);
        else values.erase(state);
    }
    // What the button shows in its current state.
    struct Shown {
        std::optional<AttributedString> attributedTitle;
        std::optional<std::string> title;
        std::optional<Color> titleColor;
        std::shared_ptr<const Image> image;
        bool enabled, selected, highlighted;
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const;
    // Applies a change of values or state; screens set their buttons again at every tick, so
    // what shows the same asks for nothing, and only a new size for a layout.
    template <typename Apply>
    void change(Apply&& apply) {
        const Shown before = shown();
        const Size size = intrinsicContentSize();
        apply();
        if (shown() != before) changed(size);
    }
    void changed(Size sizeBefore);
    // Everything again (a title label or image view just made).
    void refresh();
    void updateSubviews();

    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, AttributedString> attributedTitles_;
    std::map<unsigned, std::shared_ptr<const Image>> images_;
    std::map<unsigned, std::shared_ptr<const Image>> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
};

}  // namespace ui
