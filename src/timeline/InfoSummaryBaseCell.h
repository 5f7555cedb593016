// The row of an info timeline: the common base of the cells that show one InfoSummary, one
// subclass per info type (types 20 and 21 share one; tool pages have their own compact rows).
// Its class operations choose and make or reuse the cell for a summary (the type factory) and
// give a row's height before any cell exists; the cell draws the author header, the counters
// row, the praise button and one of the two praise rows, and reports every tap to its owner
// through InfoSummaryBaseCellDelegate. Subclasses draw the type's own parts.
//
//   auto cell = InfoSummaryBaseCell::initWithInfoSummary(summary, table);
//   if (auto info = pf::cast<InfoSummaryBaseCell>(cell)) {
//       info->setDelegate(self<MyList>());
//       info->setTag(row);
//       info->updateContent();
//   }
//   float h = InfoSummaryBaseCell::heightForCell(summary, 290);
#pragma once

#include <cstdint>
#include <string>

#include "pf/runtime/Lifetime.h"
#include "pf/ui/Button.h"
#include "pf/ui/TableView.h"
#include "timeline/InfoSummaryOriginalInfoView.h"
#include "timeline/widgets/CommentInfoView.h"
#include "timeline/widgets/PraiseButton.h"
#include "timeline/widgets/PraiseTimeView.h"
#include "timeline/widgets/PraiseUsersView.h"
#include "timeline/widgets/UserInfoView.h"
#include "ui/JVRichTableViewCell.h"
#include "ui/ScreenServices.h"

class AudioItem;
class InfoSummary;
class InfoSummaryBaseCell;
class RecordButton;
class SpecialItem;

// What the owner of timeline cells hears. Every operation is optional; the owners answer at
// least praiseInfo, cellButtonPressed, userInfoPressed and votedInfoItem, which cells send
// without asking.
class InfoSummaryBaseCellDelegate {
public:
    virtual ~InfoSummaryBaseCellDelegate() = default;
    virtual void votedInfoItem(const pf::Ref<InfoSummaryBaseCell>& cell, int32_t itemIndex) {}
    virtual void praiseInfo(const pf::Ref<InfoSummaryBaseCell>& cell, bool flag) {}
    virtual void clickImageView(const pf::Ref<InfoSummaryBaseCell>& cell) {}
    virtual void previewHeadImageWithUrl(const std::string& url, pf::Rect originalFrame,
                                         const pf::Ref<InfoSummaryBaseCell>& cell) {}
    virtual void radioPlay(const pf::Ref<InfoSummaryBaseCell>& cell, bool flag) {}
    virtual void audioPlay(const pf::Ref<InfoSummaryBaseCell>& cell, bool flag) {}
    virtual void videoPlay(const pf::Ref<InfoSummary>& info) {}
    virtual void galleryPressed(const pf::Ref<InfoSummary>& info, int32_t imageIndex) {}
    virtual void specialPressed(const pf::Ref<SpecialItem>& item) {}
    virtual void subscribeLive(const pf::Ref<InfoSummary>& info, bool flag) {}
    virtual void requestCurrentCellData(const pf::Ref<InfoSummaryBaseCell>& cell) {}
    virtual void cellButtonPressed(const pf::Ref<InfoSummaryBaseCell>& cell) {}
    virtual void moreSpecialsPressed(const pf::Ref<InfoSummary>& info) {}
    virtual void userInfoPressed(const pf::Ref<InfoSummaryBaseCell>& cell) {}
};

class InfoSummaryBaseCell : public JVRichTableViewCell,
                            public UserInfoViewDelegate,
                            public InfoSummaryOriginalInfoViewOwner,
                            protected ScreenServices {
public:
    // The width of every cell's layout; rows are laid out for it and grow downwards.
    static constexpr float kCellWidth = 320;
    static constexpr const char* kUnknownTypeIdentifier = "infotypeUnKnow";

    // ---- Type factory --------------------------------------------------------------------------
    // The cell class name of a timeline info type (10, 20 to 29); "" for any other.
    static std::string classWithType(int32_t infoType);
    // The class name a tool page shows a type with.
    static std::string toolClassWithType(int32_t infoType);
    static std::string reuseIdentifierOfClass(const std::string& className) { return className + "Identifier"; }
    // Dequeues from the table or makes the cell of the summary's type; an unknown type gets a
    // plain empty cell. The caller fills it with updateContent.
    static pf::Ref<pf::TableViewCell> initWithInfoSummary(const pf::Ref<InfoSummary>& info, pf::TableView& table,
                                                          bool toolCell);
    static pf::Ref<pf::TableViewCell> initWithInfoSummary(const pf::Ref<InfoSummary>& info, pf::TableView& table);

    // ---- Row heights -----------------------------------------------------------------------------
    // Tool-page rows are all one height, whatever the type.
    static float heightForCell(const pf::Ref<InfoSummary>& info, float width, bool toolCell);
    // The width only matters for the PK view.
    static float heightForCell(const pf::Ref<InfoSummary>& info, float width);
    static float textHeigtOfInfoSummary(const pf::Ref<InfoSummary>& info, bool isRich);
    static float calculationOHALabelHeight(const std::string& text, bool labelRichType);
    // Single-line width in the system font of the size; 0 for no string.
    float getWidthWithString(const std::string* string, float fontSize) const;

    explicit InfoSummaryBaseCell(std::string reuseIdentifier = "InfoSummaryBaseCellIdentifier");

    pf::Ref<InfoSummaryBaseCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(pf::Weak<InfoSummaryBaseCellDelegate> d) { delegate_ = std::move(d); }
    const pf::Ref<InfoSummary>& infoSummary() const { return infoSummary_; }
    void setInfoSummary(pf::Ref<InfoSummary> info) { infoSummary_ = std::move(info); }
    const pf::Ref<UserInfoView>& commonView() const { return commonView_; }
    const pf::Ref<CommentInfoView>& commentView() const { return commentView_; }
    const pf::Ref<PraiseButton>& praiseButton() const { return praiseButton_; }
    const pf::Ref<PraiseTimeView>& aPraiseTView() const { return aPraiseTView_; }
    const pf::Ref<PraiseUsersView>& aPraiseUView() const { return aPraiseUView_; }
    const pf::Ref<pf::Button>& bgBtn() const { return bgBtn_; }
    bool playing() const { return playing_; }
    virtual void setPlaying(bool playing) { playing_ = playing; }

    // Fills the cell from infoSummary; subclasses fill their own parts after the base's.
    virtual void updateContent();
    void praisePressed();
    void bgButtonPressed() override;
    void bgButtonHightlighted() override;
    void bgButtonNomal() override;
    void userHeadPressed() override;
    void adjustPrasieButton();
    // Called by the owner after reloading the row of a refreshed live item.
    virtual void liveHVRealResponse() {}
    // Whether the factory makes the cell observe the player's play state.
    virtual bool observesPlayState() const { return false; }
    virtual void soundPlayerStateChangeNotification() {}

    // The cell's layout, built once when the factory makes it (the phone loaded it from a file
    // named like the class). Subclasses add their parts after the base's background button.
    virtual void loadLayout();

protected:
    // What the cell started (its play-state observer, the radio row's timer); stopped with it.
    pf::Lifetime& lifetime() { return lifetime_; }
    // The height the layout is built at; parts along the bottom keep their distance to it.
    virtual float layoutHeight() const { return 160; }
    // Builds the header, counters and praise parts; the tool rows have none.
    void addCommonViews();
    // The button under the whole row whose tap opens the info; `themed` gives it the timeline
    // rows' card background and its pressed look (the tool rows are flat, with separators).
    void addBackgroundButton(bool themed);
    // A content label of the cell: rich, delegate the cell, touches only on links.
    pf::Ref<RichAttributedLabel> makeContentLabel(const pf::Rect& frame);
    pf::Ref<pf::Label> makeLabel(const pf::Rect& frame);
    // The title line of most rows: the subtitle at (15, 60, 290, 25) when the summary has a title.
    // Answers where the row goes on: `withTitle`, or `without` when the line is hidden.
    float showTitleLine(pf::Label& label, float withTitle, float without = 45);
    // The content of every timeline cell: the summary's text at its stored height.
    void fillContentLabel(RichAttributedLabel& label);
    // Follows "kKeyOfPlayStateChangeNotification" from now on (once); held weakly.
    void ensureObservingPlayState();
    // The player plays this info's clip (or stream) of the URL now.
    static bool soundIsPlaying(const std::string& infoId, const std::string& url);
    // A tap on a clip button: stops its animation at once while it plays, else records the play;
    // then asks the owner to play or stop the first clip.
    void audioButtonTapped(RecordButton& button, const JVList<AudioItem>& items);

private:
    pf::Weak<InfoSummaryBaseCellDelegate> delegate_;
    pf::Ref<InfoSummary> infoSummary_;
    pf::Ref<UserInfoView> commonView_;
    pf::Ref<CommentInfoView> commentView_;
    pf::Ref<PraiseButton> praiseButton_;
    pf::Ref<PraiseTimeView> aPraiseTView_;
    pf::Ref<PraiseUsersView> aPraiseUView_;
    bool playing_ = false;
    pf::Ref<pf::Button> bgBtn_;
    bool observingPlayState_ = false;
    pf::Lifetime lifetime_;
};
