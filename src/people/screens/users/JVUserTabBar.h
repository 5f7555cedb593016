// The tab bar of a user's home page, pinned under the navigation bar as the header of the
// page's list section: "发表", "赞", "评论", "直播", "草稿" on the own page (64 points each,
// scrolling sideways), "发表", "赞", "关注", "粉丝" on another's (80 points each), every tab a
// name over its counter, the chosen one marked by a highlighted background. A tap tells the
// page the tapped position through JVUserTabBarDelegate. No hub calls.
#pragma once

#include <cstdint>

#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/ScrollView.h"
#include "ui/ScreenServices.h"

class JVUserTabBarDelegate {
public:
    virtual ~JVUserTabBarDelegate() = default;
    virtual void tabBarPositionTapped(int32_t position) = 0;
};

class JVUserTabBar : public pf::ScrollView, protected ScreenServices {
public:
    static constexpr float kHeight = 50;
    static constexpr float kTabWidthOwn = 64, kTabWidthOther = 80;

    static pf::Ref<JVUserTabBar> create(float width, bool ownPage, pf::Weak<JVUserTabBarDelegate> delegate);
    explicit JVUserTabBar(const pf::Rect& frame);

    int32_t positionCount() const { return ownPage_ ? 5 : 4; }
    float tabWidth() const { return tabWidth_; }
    // The chosen position marked, its pair of labels in the active keys (adjustMenuLabel).
    void adjustMenuLabel(int32_t position);
    // Moves the mark to the position (scrolled into the middle on the own page).
    void moveSelection(int32_t position);
    // The position under the mark.
    int32_t selectedPosition() const;
    void setCount(int32_t position, int32_t count);
    pf::Ref<pf::Label> numberLabel(int32_t position) const;
    pf::Ref<pf::Label> nameLabel(int32_t position) const;
    const pf::Ref<pf::ImageView>& selectionView() const { return menuSelectBgView_; }

private:
    void build();
    void onTabButton(pf::Ref<pf::Object> sender);

    bool ownPage_ = false;
    float tabWidth_ = kTabWidthOther;
    pf::Weak<JVUserTabBarDelegate> delegate_;
    pf::Ref<pf::ImageView> menuSelectBgView_;
};
