// What the lists of this subsystem ask of rows and controls that other subsystems own and
// register by class name: the comment row "JVCommentMeTableCell" and the people row
// "JVTableCell_GL" (people and messages), the drop-down of titles "JVGroupSelectView" with its
// control "JVDropdownSelectView" (betting, the control also used by the tools)
// and the praise row "JVInfoPraiseCell" (info detail). The lists make them through
// pf::ClassRegistry and talk to them through these interfaces only; until a subsystem registers
// its class, a plain stand-in row is shown (and the drop-down is left out).
//
//   auto cell = CommentRows::cellForComment(comment, table);    // dequeued or made by name
//   float h = CommentRows::heightForComment(comment);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableView.h"
#include "pf/ui/View.h"
#include "share/screens/JVShareToSNSDelegate.h"

class Comment;
class InfoSummaryOriginalInfoView;
class JVInfoRichTextDelegate;

// ---- The comment row ----------------------------------------------------------------------------------

class JVCommentMeTableCellDelegate {
public:
    virtual ~JVCommentMeTableCellDelegate() = default;
    virtual void cellButtonPressed(pf::TableViewCell& cell) {}
    virtual void userInfoPressed(pf::TableViewCell& cell) {}
    virtual void voteItemAtIndex(int32_t index, pf::TableViewCell& cell) {}
    virtual void originButtonPressed(pf::TableViewCell& cell) {}
};

// Implemented by the class registered as "JVCommentMeTableCell" (a pf::TableViewCell).
class JVCommentMeTableCellContract {
public:
    static constexpr const char* kClassName = "JVCommentMeTableCell";
    virtual ~JVCommentMeTableCellContract() = default;
    virtual void prepareWithComment(const pf::Ref<Comment>& comment) = 0;
    virtual float heightForComment(const pf::Ref<Comment>& comment) const = 0;
    virtual void setCommentDelegate(pf::Weak<JVCommentMeTableCellDelegate> delegate) = 0;
    virtual void setCommentRichTextDelegate(JVInfoRichTextDelegate* delegate) = 0;
    virtual pf::Ref<InfoSummaryOriginalInfoView> originalInfoView() const = 0;
};

namespace CommentRows {
// The row of a comment: the registered cell filled with it, or a plain row with its text.
pf::Ref<pf::TableViewCell> cellForComment(const pf::Ref<Comment>& comment, pf::TableView& table);
float heightForComment(const pf::Ref<Comment>& comment);
}  // namespace CommentRows

// ---- The praise row --------------------------------------------------------------------------------

class Praise;

// Implemented by the class registered as "JVInfoPraiseCell" (info detail; a pf::TableViewCell
// reused as "InfoPraiseCell"): avatar, nickname, "%@ 称赞了这篇讨论" and the time.
class JVInfoPraiseCellContract {
public:
    static constexpr const char* kClassName = "JVInfoPraiseCell";
    static constexpr const char* kReuseIdentifier = "InfoPraiseCell";
    virtual ~JVInfoPraiseCellContract() = default;
    virtual void prepareWithPraise(const pf::Ref<Praise>& praise) = 0;
};

// ---- The drop-down of titles ----------------------------------------------------------------------

class JVGoupViewDelegate {
public:
    virtual ~JVGoupViewDelegate() = default;
    virtual void groupViewDidSelectRow(pf::View& view, int32_t row) = 0;
};

// Implemented by the class registered as "JVGroupSelectView" (a pf::View).
class JVGroupSelectViewContract {
public:
    static constexpr const char* kClassName = "JVGroupSelectView";
    virtual ~JVGroupSelectViewContract() = default;
    virtual void initWithTitleArray(const std::vector<std::string>& titles) = 0;
    virtual void setGroupDelegate(pf::Weak<JVGoupViewDelegate> delegate) = 0;
    // Selects the row as a tap does and tells the delegate.
    virtual void clickButtonAtIndex(int32_t index) = 0;
    virtual int32_t selectedIndex() const = 0;
};

// The drop-down control built on that list: a title with an arrow that opens the list in the key
// window. Its delegate also hears the list opening (true) and being closed by the title (false).
class JVDropdwonSelectViewDelegate : public JVGoupViewDelegate {
public:
    virtual void groupDropdown(bool opened) {}
};

// Implemented by the class registered as "JVDropdownSelectView" (a pf::View); the video list of
// the tools makes it by name as its navigation title.
class JVDropdownSelectViewContract {
public:
    static constexpr const char* kClassName = "JVDropdownSelectView";
    virtual ~JVDropdownSelectViewContract() = default;
    virtual void initWithFrame(const pf::Rect& frame, const std::string& title, const std::vector<std::string>& options,
                               pf::Weak<JVDropdwonSelectViewDelegate> delegate) = 0;
};

// ---- The people row ---------------------------------------------------------------------------------

class Notice;
class Trend;

// Implemented by the class registered as "JVTableCell_GL" (a JVCellBase): the row of the people
// and message lists. The list makes it by name, has it build one of its two layouts, and fills
// and places the views below; following and unfollowing from its button are the row's own work.
class JVTableCell_GLContract {
public:
    static constexpr const char* kClassName = "JVTableCell_GL";
    static constexpr const char* kGeneralListNib = "JVCell_GeneralList";
    static constexpr const char* kTimelineNib = "JV_Timeline_Cell";
    virtual ~JVTableCell_GLContract() = default;

    // Builds the views of the named layout; called once, right after the row is made.
    virtual void loadNib(const std::string& nibName, const std::string& reuseIdentifier) = 0;

    virtual pf::Ref<pf::ImageView> headImageView() const = 0;
    virtual pf::Ref<pf::ImageView> verifyIcon() const = 0;
    virtual pf::Ref<pf::Label> nameLabel() const = 0;
    virtual pf::Ref<pf::Label> newsLabel() const = 0;
    virtual pf::Ref<pf::Label> subLabel() const = 0;
    virtual pf::Ref<pf::Label> recommandLabel() const = 0;
    virtual pf::Ref<pf::Label> timeLabel() const = 0;
    virtual pf::Ref<pf::ImageView> typeImageView() const = 0;
    virtual pf::Ref<pf::Button> actionButton() const = 0;
    virtual pf::Ref<pf::View> multiLineTextView() const = 0;
    virtual pf::Ref<pf::ImageView> timeline_line() const = 0;
    virtual pf::Ref<pf::ImageView> cellBgImageView() const = 0;
    virtual pf::Ref<pf::ImageView> borderImageView() const = 0;
    // Kind 7's check box ("form_checkbox", "form_checkbox_checked" when selected), none otherwise.
    virtual const pf::Ref<pf::Button>& multiSelectBtn() const {
        static const pf::Ref<pf::Button> none;
        return none;
    }

    virtual void setCellType(int32_t type) = 0;
    virtual void setUserAttr(int32_t attr) = 0;
    // Dresses the follow (or invite) button for the state by the row's type.
    virtual void setActionBtnState(int32_t state) = 0;
    // Lays the head and the content into multiLineTextView wrapped to the width; the text's height.
    virtual float setMultiLineNewsContent(const std::string& content, const std::string& head, float maxWidth) = 0;

    // Row heights (class operations of the row; asked of one made for measuring).
    virtual float cellHeightOfFriendNews(const pf::Ref<Trend>& trend) const = 0;
    virtual float cellHeightOfNotice(const pf::Ref<Notice>& notice) const = 0;
};
