// A button: a control showing a title and an image, each chosen by state (normal,
// highlighted, disabled, selected; unset states fall back to normal), over a background image
// for the state. The plain (system) kind has tinted titles that fade while pressed; the custom
// kind shows exactly what it is given, darkening its image while pressed unless told not to.
// Title and image sit side by side, centred by default, each shifted by its edge insets.
//
//   auto send = pf::Button::buttonWithType(pf::Button::Type::Custom);
//   send->setTitle("发送", pf::Control::StateNormal);
//   send->setBackgroundImage(bubble, pf::Control::StateNormal);
//   send->addTarget(pf::Action(self(), &ChatScreen::onSend), pf::Control::TouchUpInside);
#pragma once

#include <map>
#include <optional>
#include <string>

#include "pf/graphics/Image.h"
#include "pf/ui/Control.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"

namespace pf {

class Button : public Control {
public:
    enum class Type { Custom, System };

    static Ref<Button> buttonWithType(Type type);
    explicit Button(Type type = Type::Custom);
    Button(const Rect& frame, Type type = Type::Custom);

    Type buttonType() const { return type_; }

    // Per-state values. Getters give what is set for exactly that state, else the normal value.
    void setTitle(const std::optional<std::string>& title, uint32_t state);
    std::optional<std::string> titleForState(uint32_t state) const;
    void setTitleColor(const std::optional<Color>& color, uint32_t state);
    Color titleColorForState(uint32_t state) const;
    void setTitleShadowColor(const std::optional<Color>& color, uint32_t state);
    std::optional<Color> titleShadowColorForState(uint32_t state) const;
    void setImage(Ref<const Image> image, uint32_t state);
    Ref<const Image> imageForState(uint32_t state) const;
    void setBackgroundImage(Ref<const Image> image, uint32_t state);
    Ref<const Image> backgroundImageForState(uint32_t state) const;

    // For the current state.
    std::string currentTitle() const { return titleForState(state()).value_or(""); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    Ref<const Image> currentImage() const { return imageForState(state()); }
    Ref<const Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(EdgeInsets insets);
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(EdgeInsets insets);
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(EdgeInsets insets);
    bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool on);
    bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool on);

    // The title's font, alignment and line settings live on the title label.
    Ref<Label> titleLabel();
    Ref<ImageView> imageView();

    virtual Rect contentRectForBounds(const Rect& bounds) const;
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;
    virtual Rect backgroundRectForBounds(const Rect& bounds) const { return bounds; }

    Size sizeThatFits(Size size) const override;
    void tintColorDidChange() override { refresh(); }
    void layoutSubviews() override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

protected:
    void stateDidChange() override;

private:
    template <class T>
    static const T* lookup(const std::map<uint32_t, T>& values, uint32_t state);
    Size titleSize() const;
    Size imageSize() const;
    void placeContent(const Rect& content, Rect* title, Rect* image) const;
    void refresh();

    Type type_;
    std::map<uint32_t, std::string> titles_;
    std::map<uint32_t, Color> titleColors_;
    std::map<uint32_t, Color> shadowColors_;
    std::map<uint32_t, Ref<const Image>> images_;
    std::map<uint32_t, Ref<const Image>> backgrounds_;
    EdgeInsets contentInsets_, titleInsets_, imageInsets_;
    bool adjustsWhenHighlighted_ = true;
    bool adjustsWhenDisabled_ = true;
    Ref<Label> titleLabel_;
    Ref<ImageView> imageView_;
    Ref<const Image> dimmedSource_, dimmedBackground_;
};

}  // namespace pf
