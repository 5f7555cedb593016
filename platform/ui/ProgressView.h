// A thin bar showing progress from 0 to 1 (downloads, uploads).
#pragma once

#include "pf/ui/View.h"

namespace pf {

class ProgressView : public View {
public:
    enum class Style { Default, Bar };

    explicit ProgressView(Style style = Style::Default);
    explicit ProgressView(const Rect& frame);

    float progress() const { return progress_; }
    void setProgress(float progress, bool animated = false);  // clamped to [0, 1]
    Style style() const { return style_; }
    void setStyle(Style style);
    // The done part; the tint colour unless set.
    Color progressTintColor() const { return progressTint_ ? *progressTint_ : tintColor(); }
    void setProgressTintColor(const std::optional<Color>& c);
    const Color& trackTintColor() const { return trackTint_; }
    void setTrackTintColor(const Color& c);

    Size sizeThatFits(Size size) const override { return {size.width, 2}; }
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

private:
    float progress_ = 0;
    Style style_ = Style::Default;
    std::optional<Color> progressTint_;
    Color trackTint_ = Color::rgb(183, 183, 183);
};

}  // namespace pf
