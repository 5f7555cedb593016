// An image view shows an image placed by its content mode (stretched by default), or its
// highlighted image while highlighted, or, while animating, the frames of its animation images
// one after another over the animation duration, timed on pf::Clock. It takes no touches unless
// told to.
//
//   auto avatar = pf::make<pf::ImageView>(pf::Rect(10, 10, 40, 40));
//   avatar->setImage(photo);
//   avatar->setContentMode(pf::ContentMode::ScaleAspectFill);
//   avatar->setClipsToBounds(true);
#pragma once

#include <vector>

#include "pf/graphics/Image.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/View.h"

namespace pf {

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    explicit ImageView(Ref<const Image> image);  // sized to the image
    ~ImageView() override;

    const Ref<const Image>& image() const { return image_; }
    void setImage(Ref<const Image> image);
    const Ref<const Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(Ref<const Image> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // Drawn darkened, as a button shows its image while pressed.
    bool isDimmed() const { return dimmed_; }
    void setDimmed(bool dimmed);

    const std::vector<Ref<const Image>>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<Ref<const Image>> images);
    // One pass over all frames; 0 means 1/30 s a frame.
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    // Passes before it stops by itself; 0 repeats until stopped.
    int animationRepeatCount() const { return repeatCount_; }
    void setAnimationRepeatCount(int count) { repeatCount_ = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    size_t currentFrameIndex() const { return frame_; }

    // A darker copy, as pressed buttons show their images.
    static Ref<const Image> dimmedCopy(const Image& image);

    // The image drawn now.
    Ref<const Image> displayedImage() const;

    Size sizeThatFits(Size size) const override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

private:
    void nextFrame();

    Ref<const Image> image_;
    Ref<const Image> highlightedImage_;
    std::vector<Ref<const Image>> animationImages_;
    double animationDuration_ = 0;
    int repeatCount_ = 0;
    Ref<Timer> timer_;
    size_t frame_ = 0;
    size_t framesShown_ = 0;
    bool highlighted_ = false;
    bool dimmed_ = false;
    mutable Ref<const Image> dimmedCache_;
    mutable Ref<const Image> dimmedSource_;
};

}  // namespace pf
