/*
 * Asks the weakly held data source for counts on every call and treats negative counts as zero.
 * Per component it keeps a selected row (−1 for none) and a cache of row views that goes back to
 * the delegate as `reusing`. reloadAllComponents() sizes both to the current counts; selectRow()
 * and rowText() call it when a component lies beyond them.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>

#include "platform/ui/Label.h"

namespace ui {

int PickerView::numberOfComponents() {
    auto source = dataSource();
    return source ? std::max(0, source->numberOfComponents(*this)) : 0;
}

int PickerView::numberOfRows(int component) {
    auto source = dataSource();
    // The component count is asked again, so a component out of range reports 0 rows.
    if (!source || component < 0 || component >= numberOfComponents()) return 0;
    return std::max(0, source->numberOfRowsInComponent(*this, component));
}

void PickerView::reloadAllComponents() {
    const int components = numberOfComponents();
    // New components start at −1, but the clamp below turns −1 into row 0 whenever rows exist;
    // e.g. a stale 7 with 3 rows becomes 2.
    selected_.resize(static_cast<std::size_t>(components), -1);
    rowViews_.resize(static_cast<std::size_t>(components));
    for (int c = 0; c < components; ++c) {
        const int rows = numberOfRows(c);
        auto& selected = selected_[static_cast<std::size_t>(c)];
        if (rows == 0) selected = -1;
        else selected = std::clamp(selected, 0, rows - 1);
        rowViews_[static_cast<std::size_t>(c)].resize(static_cast<std::size_t>(rows));
    }
}

void PickerView::selectRow(int row, int component, bool) {
    if (static_cast<int>(selected_.size()) <= component) reloadAllComponents();
    // Still out of range after a reload means the component does not exist.
    if (component < 0 || component >= static_cast<int>(selected_.size())) return;
    const int rows = numberOfRows(component);
    // A row out of range leaves the selection as it was.
    if (row < 0 || row >= rows) return;
    selected_[static_cast<std::size_t>(component)] = row;
}

int PickerView::selectedRow(int component) const {
    if (component < 0 || component >= static_cast<int>(selected_.size())) return -1;
    return selected_[static_cast<std::size_t>(component)];
}

void PickerView::pick(int row, int component) {
    selectRow(row, component, true);
    // The delegate hears only a selection that took, so an invalid row stays silent.
    if (selectedRow(component) != row) return;
    if (auto d = delegate()) d->didSelectRow(*this, row, component);
}

std::optional<std::string> PickerView::rowText(int row, int component) {
    auto d = delegate();
    if (!d || row < 0 || row >= numberOfRows(component)) return std::nullopt;
    // A title wins; the delegate is asked for a view only when there is none.
    if (auto title = d->titleForRow(*this, row, component)) return title;
    if (static_cast<int>(rowViews_.size()) <= component) reloadAllComponents();
    auto& cache = rowViews_[static_cast<std::size_t>(component)];
    // The cache grows when the data source now has more rows than at the last reload.
    if (static_cast<int>(cache.size()) <= row) cache.resize(static_cast<std::size_t>(row) + 1);
    auto& slot = cache[static_cast<std::size_t>(row)];
    // The returned view replaces the cached one, even when it is nullptr.
    slot = d->viewForRow(*this, row, component, slot);
    // Only a Label yields text; for other views the snapshot falls back to "row N".
    if (auto label = std::dynamic_pointer_cast<Label>(slot)) return label->text();
    return std::nullopt;
}

std::optional<SnapshotText> PickerView::snapshotText() {
    // Every row, as a segmented control reads, the selected one in brackets; each further
    // component on a line of its own.
    const int components = numberOfComponents();
    // With no components the entry has no text at all.
    if (components == 0) return SnapshotText{"picker", std::nullopt};
    std::string shown;
    for (int component = 0; component < components; ++component) {
        if (component > 0) shown += "\n";
        const int rows = numberOfRows(component);
        for (int row = 0; row < rows; ++row) {
            if (row > 0) shown += " | ";
            // For example, rows "A" and "B" with B selected read "A | [B]".
            const std::string title = rowText(row, component).value_or("row " + std::to_string(row + 1));
            shown += row == selectedRow(component) ? "[" + title + "]" : title;
        }
        if (rows == 0) shown += "(no rows)";
    }
    return SnapshotText{"picker", std::move(shown)};
}

}  // namespace ui
