#include "people/screens/messages/cells/JVCommentMeTableCell.h"

#include "api/RunInfo.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/graphics/TextLayout.h"
#include "timeline/TimelineTheme.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/ImageHelpers.h"
#include "ui/JVRichTextHandler.h"
#include "ui/ScreenServices.h"
#include "ui/StringAdditions.h"
#include "ui/ThemeManager.h"

JVCommentMeTableCell::JVCommentMeTableCell() : pf::TableViewCell(Style::Default, kClassName) {
    bgButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    bgButton_->setFrame(pf::Rect(5, 3, 310, 60));
    for (auto [name, state] : {std::pair{"home_list_Bg", pf::Control::StateNormal},
                               std::pair{"home_list_Bg_Press", pf::Control::StateHighlighted}})
        if (auto image = themeManager().themedImageNamed(name))
            bgButton_->setBackgroundImage(image->resizable({5, 5, 5, 5}), state);
    contentView()->addSubview(bgButton_);
    userView_ = pf::make<UserInfoView>(pf::Rect(5, 5, 310, 40));
    contentView()->addSubview(userView_);
    contentLabel_ = pf::make<RichAttributedLabel>(pf::Rect(15, 50, kTextWidth, 0));
    contentLabel_->setTextColor(themeManager().getColorDicWithKey("kTimelineContentColor"));
    contentLabel_->setDelegate(this);
    contentView()->addSubview(contentLabel_);
    originalArea_ = pf::make<pf::View>(pf::Rect(10, 55, kQuoteWidth, 0));
    contentView()->addSubview(originalArea_);
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(pf::Color::clear());
}

int32_t JVCommentMeTableCell::contentFontSize() {
    return int32_t(ScreenServices::currentThemeManager().fontsizeWithIdentifier("kTimelineContentSize"));
}

float JVCommentMeTableCell::heightForComment(const Comment& comment) {
    const float text = CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(
        comment.text(), true, contentFontSize(), kTextWidth);
    if (!comment.info()) return text + 50 + 15;
    return text + 50 + InfoSummaryOriginalInfoView::getOriginalInfoHeight(comment.info(), kQuoteWidth) + 5 + 15;
}

pf::Ref<JVCommentMeTableCell> JVCommentMeTableCell::cellForComment(const pf::Ref<Comment>& comment,
                                                                   pf::TableView& table) {
    auto cell = pf::cast<JVCommentMeTableCell>(table.dequeueReusableCell(kClassName));
    if (!cell) cell = pf::make<JVCommentMeTableCell>();
    cell->fillWithComment(comment);
    return cell;
}

void JVCommentMeTableCell::fillWithComment(const pf::Ref<Comment>& comment) {
    comment_ = comment;
    if (!comment_) return;
    auto self = this->self<JVCommentMeTableCell>();
    bgButton_->removeTarget(this);
    bgButton_->addTarget(pf::Action(self, &JVCommentMeTableCell::buttonPressed), pf::Control::TouchUpInside);
    userView_->setDelegate(std::static_pointer_cast<UserInfoViewDelegate>(self));

    // The signed-in user's own comments show the user's current name and avatar.
    pf::Ref<JVUser> author = comment_->user();
    auto me = runInfo().user();
    if (author && me && author->userId() == me->userId()) author = me;
    userView_->setUser(author);
    userView_->nickName()->setText(author ? author->nickname() : std::string());
    JVAvatar::setUserAvatar(userView_->uImageView(), author ? author->avatar() : std::string());
    const std::string time = Additions::formatedDateString(comment_->createTime());
    userView_->publishTime()->setText(time);
    userView_->adjustTimeLocation(pf::TextLayout::singleLineWidth(time, pf::Font::systemFont(12)));
    const int32_t attr = author ? author->userAttr() : 0;
    userView_->vImage()->setHidden(attr != 6);
    if (attr == 6) userView_->vImage()->setImage(themeManager().themedImageNamed("home_iconV"));
    const char* typeImage = attr == 2 ? "home_tips_synthesize" : attr == 1 ? "home_tips_game" : nullptr;
    userView_->userTypeView()->setHidden(!typeImage);
    if (typeImage) userView_->userTypeView()->setImage(themeManager().themedImageNamed(typeImage));

    pf::Rect label = contentLabel_->frame();
    contentLabel_->setFrame(pf::Rect(15, 50, label.size.width, 0));
    TimelineTheme::creatAttributedLabel(*contentLabel_, comment_->text(), true, contentFontSize(),
                                        CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(
                                            comment_->text(), true, contentFontSize(), kTextWidth));

    originalInfoView_ = nullptr;
    const auto subviews = originalArea_->subviews();
    for (const auto& v : subviews) v->removeFromSuperview();
    if (!comment_->info()) {
        originalArea_->setHidden(true);
    } else {
        originalArea_->setHidden(false);
        originalInfoView_ =
            InfoSummaryOriginalInfoView::getOriginalInfoViewWithInfoSummary(comment_->info(), kQuoteWidth, 0);
        if (originalInfoView_) {
            originalInfoView_->setDelegate(std::static_pointer_cast<InfoSummaryOriginalInfoViewOwner>(self));
            if (auto voting = originalInfoView_->votingView())
                voting->setDelegate(std::static_pointer_cast<VotingViewDelegate>(self));
            originalArea_->addSubview(originalInfoView_);
            originalArea_->setFrame(pf::Rect(10, contentLabel_->frame().size.height + 55, kQuoteWidth,
                                             originalInfoView_->frame().size.height));
        }
    }
    bgButton_->setFrame(pf::Rect(5, 3, 310, heightForComment(*comment_) - 8));
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVCommentMeTableCell::buttonPressed() {
    if (auto d = delegate()) d->cellButtonPressed(*this);
}

void JVCommentMeTableCell::bgButtonPressed() {
    if (auto d = delegate()) d->cellButtonPressed(*this);
}

void JVCommentMeTableCell::userHeadPressed() {
    if (auto d = delegate()) d->userInfoPressed(*this);
}

void JVCommentMeTableCell::pkSelected(int32_t side) {
    if (auto d = delegate()) d->voteItemAtIndex(side, *this);
}

void JVCommentMeTableCell::joinInVote(int32_t index) {
    if (auto d = delegate()) d->voteItemAtIndex(index, *this);
}

bool JVCommentMeTableCell::attributedLabelShouldFollowLink(RichAttributedLabel& label, const RichLink& link) {
    return JVRichTextHandler::attributedLabelShouldFollowLink(label, link, richDelegate_, 0,
                                                              comment_ ? comment_->commentId() : std::string());
}
