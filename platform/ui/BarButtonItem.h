// A button of a navigation bar (or toolbar): a title, an image, a custom view, or a space. A
// fixed space has a width, negative ones pull the next item towards the bar's edge (the phone's
// way to trim the margin before a custom button). Tapping calls the item's action with the item
// as the sender.
//
//   auto send = pf::BarButtonItem::withTitle("发送", pf::BarButtonItem::Style::Done,
//                                            pf::Action(self(), &ComposeScreen::onSend));
//   item->setRightBarButtonItems({pf::BarButtonItem::fixedSpace(-10), send});
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "pf/graphics/Color.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/Action.h"
#include "pf/ui/View.h"

namespace pf {

class BarButtonItem : public Object {
public:
    enum class Style { Plain, Bordered, Done };
    enum class SystemItem {
        Done,
        Cancel,
        Edit,
        Save,
        Add,
        FlexibleSpace,
        FixedSpace,
        Compose,
        Reply,
        Action,
        Organize,
        Bookmarks,
        Search,
        Refresh,
        Stop,
        Camera,
        Trash,
        Play,
        Pause,
        Rewind,
        FastForward,
        Undo,
        Redo,
    };

    BarButtonItem() = default;
    static Ref<BarButtonItem> withTitle(const std::string& title, Style style, Action action);
    static Ref<BarButtonItem> withImage(Ref<const Image> image, Style style, Action action);
    static Ref<BarButtonItem> withCustomView(const Ref<View>& view);
    static Ref<BarButtonItem> withSystemItem(SystemItem item, Action action);
    static Ref<BarButtonItem> fixedSpace(float width);
    static Ref<BarButtonItem> flexibleSpace();

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const Ref<const Image>& image() const { return image_; }
    void setImage(Ref<const Image> image);
    Style style() const { return style_; }
    void setStyle(Style style);
    const Ref<View>& customView() const { return customView_; }
    void setCustomView(const Ref<View>& view);
    std::optional<SystemItem> systemItem() const { return systemItem_; }
    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }
    // For fixed spaces the space; for others a minimum width (0: sized to fit).
    float width() const { return width_; }
    void setWidth(float width);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const std::optional<Color>& tintColor() const { return tint_; }
    void setTintColor(const std::optional<Color>& color);
    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }

    bool isFixedSpace() const { return systemItem_ == SystemItem::FixedSpace; }
    bool isFlexibleSpace() const { return systemItem_ == SystemItem::FlexibleSpace; }
    // The title shown for a system item ("完成", "取消", ...), else the title.
    std::string displayTitle() const;

    // Calls the action with this item as the sender.
    void trigger();
    // The bar showing the item redraws when it changes.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void changed() {
        if (changed_) changed_();
    }

    std::string title_;
    Ref<const Image> image_;
    Ref<View> customView_;
    std::optional<SystemItem> systemItem_;
    Action action_;
    std::optional<Color> tint_;
    std::function<void()> changed_;
    Style style_ = Style::Plain;
    float width_ = 0;
    int64_t tag_ = 0;
    bool enabled_ = true;
};

}  // namespace pf
