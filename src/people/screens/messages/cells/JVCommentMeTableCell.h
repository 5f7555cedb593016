// The row of a comment in the comments list, the comment table and the @me table: the author
// (the signed-in user's fresh name and avatar for their own comments) with the time and badges,
// the comment's rich text, and the quoted info box of the commented post when it has one.
// Registered as "JVCommentMeTableCell"; the tables make it by name and talk to it through
// JVCommentMeTableCellContract. Its taps go to the delegate.
#pragma once

#include "model/Comment.h"
#include "pf/ui/Button.h"
#include "pf/ui/TableView.h"
#include "timeline/InfoSummaryOriginalInfoView.h"
#include "timeline/lists/NeighbourRows.h"
#include "timeline/widgets/UserInfoView.h"
#include "timeline/widgets/VotingView.h"
#include "ui/RichAttributedLabel.h"
#include "ui/ScreenServices.h"

class JVCommentMeTableCell : public pf::TableViewCell,
                             public JVCommentMeTableCellContract,
                             public UserInfoViewDelegate,
                             public InfoSummaryOriginalInfoViewOwner,
                             public VotingViewDelegate,
                             public RichAttributedLabelDelegate,
                             protected ScreenServices {
public:
    static constexpr float kTextWidth = 290;
    static constexpr float kQuoteWidth = 300;

    JVCommentMeTableCell();

    static float heightForComment(const Comment& comment);
    static pf::Ref<JVCommentMeTableCell> cellForComment(const pf::Ref<Comment>& comment, pf::TableView& table);
    void fillWithComment(const pf::Ref<Comment>& comment);

    // The contract.
    void prepareWithComment(const pf::Ref<Comment>& comment) override { fillWithComment(comment); }
    float heightForComment(const pf::Ref<Comment>& comment) const override {
        return comment ? heightForComment(*comment) : 0;
    }
    void setCommentDelegate(pf::Weak<JVCommentMeTableCellDelegate> delegate) override {
        delegate_ = std::move(delegate);
    }
    void setCommentRichTextDelegate(JVInfoRichTextDelegate* delegate) override { richDelegate_ = delegate; }
    pf::Ref<InfoSummaryOriginalInfoView> originalInfoView() const override { return originalInfoView_; }

    // Actions.
    void buttonPressed();
    void bgButtonPressed() override;
    void userHeadPressed() override;
    void pkSelected(int32_t side) override;
    void joinInVote(int32_t index) override;
    bool attributedLabelShouldFollowLink(RichAttributedLabel& label, const RichLink& link) override;

    const pf::Ref<Comment>& comment() const { return comment_; }
    const pf::Ref<UserInfoView>& userView() const { return userView_; }
    const pf::Ref<RichAttributedLabel>& contentLabel() const { return contentLabel_; }
    const pf::Ref<pf::View>& originalArea() const { return originalArea_; }
    const pf::Ref<pf::Button>& bgButton() const { return bgButton_; }

private:
    pf::Ref<JVCommentMeTableCellDelegate> delegate() const { return delegate_.lock(); }
    static int32_t contentFontSize();

    pf::Weak<JVCommentMeTableCellDelegate> delegate_;
    JVInfoRichTextDelegate* richDelegate_ = nullptr;
    pf::Ref<Comment> comment_;
    pf::Ref<UserInfoView> userView_;
    pf::Ref<RichAttributedLabel> contentLabel_;
    pf::Ref<pf::View> originalArea_;
    pf::Ref<InfoSummaryOriginalInfoView> originalInfoView_;
    pf::Ref<pf::Button> bgButton_;
};
