// A framed thumbnail: the picture inset by a border inside a frame picture, and a cover button
// on top that tells the delegate the thumbnail was tapped. The host loads the picture into
// imageView itself.
#pragma once

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/View.h"

class PhotoBorderViewDelegate {
public:
    virtual ~PhotoBorderViewDelegate() = default;
    virtual void imageButtonPressed(const pf::Ref<pf::ImageView>& imageView) {}
};

class PhotoBorderView : public pf::View {
public:
    PhotoBorderView();
    explicit PhotoBorderView(const pf::Rect& frame);

    const pf::Ref<pf::ImageView>& imageView() const { return imageView_; }
    const pf::Ref<pf::Button>& coverButton() const { return coverButton_; }
    float borderWidth() const { return borderWidth_; }
    void setBorderWidth(float width);
    pf::Ref<PhotoBorderViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(pf::Weak<PhotoBorderViewDelegate> d) { delegate_ = std::move(d); }

    void imageButtonPressed();
    void didMoveToSuperview() override;

private:
    void customInit();

    pf::Ref<pf::ImageView> imageView_;
    pf::Ref<pf::Button> coverButton_;
    float borderWidth_ = 0;
    bool wired_ = false;
    pf::Weak<PhotoBorderViewDelegate> delegate_;
};
