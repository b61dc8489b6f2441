#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace ui {

// A reusable cell; its subviews belong in contentView().
class CollectionViewCell : public View {
public:
    explicit CollectionViewCell(Rect frame = {});

    std::shared_ptr<View> contentView();
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    // Called before the cell is handed out again.
    virtual void prepareForReuse() {}

    // A card: one line of what its views show, in reading order ("(selected)" when selected).
    std::optional<SnapshotText> snapshotText() override;

private:
    friend class CollectionView;
    std::shared_ptr<View> content_;
    std::string reuseIdentifier_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace ui
