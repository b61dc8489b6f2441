#pragma once
// A picker of rows in components. Data source and delegate are held weakly; pick() is a person
// turning a wheel to a row (the delegate hears didSelectRow), selectRow() is code (it does not).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponents(PickerView&) = 0;
    virtual int numberOfRowsInComponent(PickerView&, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> titleForRow(PickerView&, int /*row*/, int /*component*/) { return std::nullopt; }
    // A view for the row; `reusing` is the view the row had before, if any.
    virtual std::shared_ptr<View> viewForRow(PickerView&, int /*row*/, int /*component*/,
                                             const std::shared_ptr<View>& /*reusing*/) {
        return nullptr;
    }
    virtual void didSelectRow(PickerView&, int /*row*/, int /*component*/) {}
};

class PickerView : public View {
public:
    using View::View;

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate) { delegate_ = std::move(delegate); }

    int numberOfComponents();
    int numberOfRows(int component);
    void reloadAllComponents();
    void selectRow(int row, int component, bool animated);
    // −1 when nothing is selected.
    int selectedRow(int component) const;
    // A person choosing `row`.
    void pick(int row, int component = 0);
    // The text the row shows: its title, or the text of its view when that is a label.
    std::optional<std::string> rowText(int row, int component);

    std::optional<SnapshotText> snapshotText() override;

private:
    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<int> selected_;
    std::vector<std::vector<std::shared_ptr<View>>> rowViews_;
};

}  // namespace ui
