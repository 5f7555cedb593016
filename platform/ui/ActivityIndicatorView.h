// The spinning wheel shown while something loads: twelve spokes turning a step every 1/12 s on
// pf::Clock while animating, hidden when stopped (unless told to stay).
#pragma once

#include "pf/runtime/Timer.h"
#include "pf/ui/View.h"

namespace pf {

class ActivityIndicatorView : public View {
public:
    enum class Style { WhiteLarge, White, Gray };

    explicit ActivityIndicatorView(Style style = Style::White);
    ~ActivityIndicatorView() override;

    Style style() const { return style_; }
    void setStyle(Style style);
    const Color& color() const { return color_; }
    void setColor(const Color& c);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool on);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    int currentStep() const { return step_; }

    Size sizeThatFits(Size) const override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

private:
    Style style_;
    Color color_;
    bool hidesWhenStopped_ = true;
    Ref<Timer> timer_;
    int step_ = 0;
};

}  // namespace pf
