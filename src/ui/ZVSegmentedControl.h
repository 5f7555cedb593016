// A two-way switch: two buttons side by side on a background image; the chosen half shows its
// selected background. Taps go to clear buttons lying over the halves, so only a change of side
// reaches the delegate.
//
//   auto tabs = pf::make<ZVSegmentedControl>(pf::Rect(60, 7, 200, 30));
//   tabs->setLeftItemText("消息");  tabs->setRightItemText("通知");
//   tabs->setValue(0);
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"

class ZVSegmentedControl;

class ZVSegmentedControlDelegate {
public:
    virtual ~ZVSegmentedControlDelegate() = default;
    virtual void valueDidChanged(ZVSegmentedControl& control) = 0;
};

class ZVSegmentedControl : public pf::View {
public:
    static constexpr uint32_t kNoValue = 4294967295u;  // nothing chosen yet

    explicit ZVSegmentedControl(const pf::Rect& frame);

    void setBackgroundImage(const pf::Ref<const pf::Image>& image);
    void setSelectedItemBackgroundImage(const pf::Ref<const pf::Image>& image);
    void setLeftItemText(const std::string& text);
    void setRightItemText(const std::string& text);
    // 0 the left half, any other value the right one.
    void setValue(uint32_t value);
    uint32_t value() const { return value_; }
    void leftButtonPressed();
    void rightButtonPressed();

    std::shared_ptr<ZVSegmentedControlDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVSegmentedControlDelegate> d) { delegate_ = std::move(d); }
    const pf::Ref<pf::Button>& leftButton() const { return leftButton_; }
    const pf::Ref<pf::Button>& rightButton() const { return rightButton_; }
    const std::string& leftItemText() const { return leftItemText_; }
    const std::string& rightItemText() const { return rightItemText_; }
    const pf::Ref<const pf::Image>& backgroundImage() const { return backgroundImage_; }
    const pf::Ref<const pf::Image>& selectedItemBackgroundImage() const { return selectedBackground_; }

    void didMoveToSuperview() override;

private:
    void initSubviews();
    void wire();

    pf::Ref<pf::ImageView> backgroundImageView_;
    std::weak_ptr<ZVSegmentedControlDelegate> delegate_;
    std::string leftItemText_, rightItemText_;
    pf::Ref<const pf::Image> backgroundImage_, selectedBackground_;
    pf::Ref<pf::Button> leftButton_, rightButton_, leftTap_, rightTap_;
    uint32_t value_ = kNoValue;
    bool wired_ = false;
};
