// A picker: spinning wheels (components) of rows, one row of each selected in the band across
// the middle. The data source gives the components and their rows; the delegate the titles (or
// views) of rows, widths and row heights, and hears when the user settles a wheel on a row.
// A wheel is a scroll view that always comes to rest on a row; tapping a row turns the wheel to
// it. Rows are built only while in view.
//
//   picker_ = pf::make<pf::PickerView>(pf::Rect(0, 352, 320, 216));
//   picker_->setDataSource(self<PickerViewDataSource>());
//   picker_->setDelegate(self<PickerViewDelegate>());
//   picker_->selectRow(3, 0, false);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pf/ui/ScrollView.h"

namespace pf {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int32_t numberOfComponentsInPickerView(PickerView&) = 0;
    virtual int32_t numberOfRowsInComponent(PickerView&, int32_t component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> titleForRow(PickerView&, int32_t row, int32_t component) { return std::nullopt; }
    // A view of one's own for the row; `reusing` is one that left the wheel, or nullptr.
    virtual Ref<View> viewForRow(PickerView&, int32_t row, int32_t component, const Ref<View>& reusing) {
        return nullptr;
    }
    virtual void didSelectRow(PickerView&, int32_t row, int32_t component) {}
    virtual float widthForComponent(PickerView&, int32_t component) { return -1; }      // -1: shared evenly
    virtual float rowHeightForComponent(PickerView&, int32_t component) { return -1; }  // -1: 32 points
};

class PickerView : public View, public ScrollViewDelegate {
public:
    static constexpr float kDefaultRowHeight = 32;

    explicit PickerView(const Rect& frame = Rect(0, 0, 320, 216));
    ~PickerView() override;

    void setDataSource(const Weak<PickerViewDataSource>& dataSource);
    void setDelegate(const Weak<PickerViewDelegate>& delegate);

    int32_t numberOfComponents();
    int32_t numberOfRowsInComponent(int32_t component);
    Size rowSizeForComponent(int32_t component);
    void reloadAllComponents();
    void reloadComponent(int32_t component);

    // -1 when the component has no rows.
    int32_t selectedRowInComponent(int32_t component);
    // As the program's own choice: the delegate is not told.
    void selectRow(int32_t row, int32_t component, bool animated);
    // The view showing a row, while it is on its wheel.
    Ref<View> viewForRow(int32_t row, int32_t component);
    // The wheel of a component (a scroll view), for tests and drivers.
    Ref<ScrollView> wheel(int32_t component);

    bool showsSelectionIndicator() const { return showsIndicator_; }
    void setShowsSelectionIndicator(bool on) { showsIndicator_ = on; }

    void layoutSubviews() override;
    void didMoveToWindow() override;

    // Its wheels' delegate.
    void scrollViewDidScroll(ScrollView& s) override;
    void scrollViewDidEndDragging(ScrollView& s, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ScrollView& s) override;
    void scrollViewDidEndScrollingAnimation(ScrollView& s) override;

private:
    struct Component;
    void build();
    void fillRows(int32_t component);
    int32_t componentOf(const ScrollView& s) const;
    void settled(ScrollView& s);
    void onWheelTap(Ref<Object> recognizer);

    Weak<PickerViewDataSource> dataSource_;
    Weak<PickerViewDelegate> delegate_;
    std::vector<std::unique_ptr<Component>> components_;
    Ref<View> bandTop_, bandBottom_;
    bool built_ = false;
    bool showsIndicator_ = true;
};

}  // namespace pf
