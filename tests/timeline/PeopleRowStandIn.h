// What the people subsystem will register as "JVTableCell_GL", for the people and invite list
// tests: avatar, name, count, second line, time, follow or invite button, the news text with its
// timeline marker; it remembers what the list told it. Registered in GeneralListTest.cpp.
#pragma once

#include <string>
#include <vector>

#include "model/JVUser.h"
#include "model/Notice.h"
#include "model/Trend.h"
#include "pf/graphics/Color.h"
#include "timeline/lists/NeighbourRows.h"
#include "ui/JVCellBase.h"

// A table cell that builds its avatar, labels, time, type icon, timeline line and background by
// hand in loadNib and hands them out through the JVTableCell_GLContract accessors. A nib named
// kGeneralListNib hides the background, timeline line and multi-line text and adds the only action
// button, so with any other nib the button accessor returns null. The cell type and button state
// are kept in public fields, and the button's title is chosen from them. The height methods lay
// out a throwaway label with the same font and width as the multi-line text, so the heights they
// return match what setMultiLineNewsContent produces.
class JVTableCell_GL : public JVCellBase, public JVTableCell_GLContract {
public:
    JVTableCell_GL() = default;

    // The frame is fixed at 320 by 55 whatever the nib, and every subview goes into the content
    // view. The nib name is kept so a test can read which nib was asked for.
    void loadNib(const std::string& nibName, const std::string& reuseIdentifier) override {
        nib = nibName;
        setReuseIdentifier(reuseIdentifier);
        setFrame(pf::Rect(0, 0, 320, 55));
        // Returns the view with its own type, so each member keeps its exact type when assigned.
        auto add = [this](auto view) {
            contentView()->addSubview(view);
            return view;
        };
        bg_ = add(pf::make<pf::ImageView>(pf::Rect(50, 2, 262, 51)));
        line_ = add(pf::make<pf::ImageView>(pf::Rect(24, 4, 2, 40)));
        head_ = add(pf::make<pf::ImageView>(pf::Rect(10, 8, 40, 40)));
        border_ = add(pf::make<pf::ImageView>(pf::Rect(10, 8, 40, 40)));
        verify_ = add(pf::make<pf::ImageView>(pf::Rect(38, 36, 12, 12)));
        name_ = add(pf::make<pf::Label>(pf::Rect(60, 8, 150, 18)));
        name_->setFont(pf::Font::boldSystemFont(15));
        news_ = add(pf::make<pf::Label>(pf::Rect(150, 8, 60, 18)));
        sub_ = add(pf::make<pf::Label>(pf::Rect(60, 30, 200, 16)));
        sub_->setFont(pf::Font::systemFont(12));
        sub_->setTextColor(pf::Color::rgb(0x88, 0x88, 0x88));
        recommend_ = add(pf::make<pf::Label>(pf::Rect(60, 48, 200, 14)));
        recommend_->setFont(pf::Font::systemFont(11));
        time_ = add(pf::make<pf::Label>(pf::Rect(250, 8, 60, 14)));
        time_->setFont(pf::Font::systemFont(11));
        type_ = add(pf::make<pf::ImageView>(pf::Rect(0, 9, 18, 18)));
        text_ = add(pf::make<pf::Label>(pf::Rect(60, 8, 245, 18)));
        text_->setNumberOfLines(0);
        text_->setFont(pf::Font::systemFont(15));
        if (nibName == kGeneralListNib) {
            bg_->setHidden(true);
            line_->setHidden(true);
            text_->setHidden(true);
            button_ = add(pf::make<pf::Button>(pf::Rect(250, 13, 60, 30)));
        }
    }

    pf::Ref<pf::ImageView> headImageView() const override { return head_; }
    pf::Ref<pf::ImageView> verifyIcon() const override { return verify_; }
    pf::Ref<pf::Label> nameLabel() const override { return name_; }
    pf::Ref<pf::Label> newsLabel() const override { return news_; }
    pf::Ref<pf::Label> subLabel() const override { return sub_; }
    pf::Ref<pf::Label> recommandLabel() const override { return recommend_; }
    pf::Ref<pf::Label> timeLabel() const override { return time_; }
    pf::Ref<pf::ImageView> typeImageView() const override { return type_; }
    pf::Ref<pf::Button> actionButton() const override { return button_; }
    pf::Ref<pf::View> multiLineTextView() const override { return text_; }
    pf::Ref<pf::ImageView> timeline_line() const override { return line_; }
    pf::Ref<pf::ImageView> cellBgImageView() const override { return bg_; }
    pf::Ref<pf::ImageView> borderImageView() const override { return border_; }

    void setCellType(int32_t t) override { cellType = t; }
    void setUserAttr(int32_t a) override { userAttr = a; }
    // The state is recorded even when no button exists. Cell type 8 with state 0 gives "邀请", any
    // other nonzero state gives "已关注", and 0 gives "关注". So setCellType has to come first for the
    // invite title to appear.
    void setActionBtnState(int32_t state) override {
        buttonState = state;
        if (!button_) return;
        const char* title = cellType == 8 && state == 0 ? "邀请" : (state ? "已关注" : "关注");
        button_->setTitle(std::string(title), pf::Control::StateNormal);
        button_->setTitleColor(pf::Color::rgb(0x2a, 0x7a, 0xd5), pf::Control::StateNormal);
    }
    // The text is the head, two spaces, then the content. Its height is measured at maxWidth, and
    // the background grows to that height plus 30. The caller gets the text height, not the cell
    // height.
    float setMultiLineNewsContent(const std::string& content, const std::string& head, float maxWidth) override {
        text_->setText(head + "  " + content);
        float h = text_->sizeThatFits(pf::Size(maxWidth, 10000)).height;
        auto f = text_->frame();
        text_->setFrame(pf::Rect(f.origin.x, f.origin.y, maxWidth, h));
        bg_->setFrame(pf::Rect(50, 2, 262, h + 30));
        return h;
    }
    // A null trend gives 55. Otherwise the height is that of the nickname (empty when there is no
    // user), two spaces and the content at width 245, the multi-line label's own width, plus 55.
    float cellHeightOfFriendNews(const pf::Ref<Trend>& trend) const override {
        if (!trend) return 55;
        pf::Label l;
        l.setNumberOfLines(0);
        l.setFont(pf::Font::systemFont(15));
        l.setText((trend->user() ? trend->user()->nickname() : std::string()) + "  " + trend->content());
        return l.sizeThatFits(pf::Size(245, 10000)).height + 55;
    }
    // Works the same way with a single space, width 260 and a base of 39, which is also the result
    // for a null notice.
    float cellHeightOfNotice(const pf::Ref<Notice>& notice) const override {
        if (!notice) return 39;
        pf::Label l;
        l.setNumberOfLines(0);
        l.setFont(pf::Font::systemFont(15));
        l.setText((notice->user() ? notice->user()->nickname() : std::string()) + " " + notice->content());
        return l.sizeThatFits(pf::Size(260, 10000)).height + 39;
    }

    // Left public for tests to read. cellType and buttonState stay at -1 until they are set.
    std::string nib;
    int32_t cellType = -1, userAttr = 0, buttonState = -1;

private:
    pf::Ref<pf::ImageView> head_, verify_, type_, line_, bg_, border_;
    pf::Ref<pf::Label> name_, news_, sub_, recommend_, time_, text_;
    pf::Ref<pf::Button> button_;
};
