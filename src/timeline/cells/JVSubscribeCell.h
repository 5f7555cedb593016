// The row of an information source or a game subject with its subscription state. Six layouts
// (setCellType): 0 and 2 subject rows of the own and another user's subscription list, 1 a plain
// subject row, 3 a source row, 4 a source row that follows subscription changes made elsewhere,
// 5 a source row without the button. A source row subscribes and unsubscribes its source and
// announces it with "Notification_SourceSubsStateChange" (object: the view holding its list).
// Registered as "JVSubscribeCell" for the UI kit's source lists.
// Hub: subscribeSourceWithId, unsubscribeSourceWithId.
#pragma once

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/Subject.h"
#include "pf/runtime/Lifetime.h"
#include "pf/ui/Button.h"
#include "ui/JVSubscribeCellView.h"
#include "ui/ScreenServices.h"
#include "ui/ZVSimpleHUD.h"

class JVSubscribeCell;

// The list that owns subject rows hears their taps.
class JVSubscribeCellDelegate {
public:
    virtual ~JVSubscribeCellDelegate() = default;
    virtual void cellClicked(JVSubscribeCell& cell) = 0;
};

class JVSubscribeCell : public JVSubscribeCellView, public ZVSimpleHUDDelegate, protected ScreenServices {
public:
    static constexpr const char* kSubjectReuseIdentifier = "cell_subject";
    static constexpr float kSourceHeight = 50, kSubjectHeight = 52;

    JVSubscribeCell();
    explicit JVSubscribeCell(bool subjectRow);
    // A subject row, as the subject list makes it.
    static pf::Ref<JVSubscribeCell> subjectCell();

    void awakeFromNib();
    void setCellType(int32_t type) override;
    void setSourceSubscribe(bool subscribed) override;

    pf::Ref<pf::ImageView> cellIconView() const override { return cellIconView_; }
    pf::Ref<pf::Label> cellTitle() const override { return cellTitle_; }
    pf::Ref<pf::Label> cellSubTitle() const override { return cellSubTitle_; }
    const pf::Ref<pf::Label>& subsStatusLabel() const { return subsStatusLabel_; }
    const pf::Ref<pf::ImageView>& subSubjectArrow() const { return subSubjectArrow_; }
    const pf::Ref<pf::Button>& subsButton() const { return subsButton_; }
    const pf::Ref<pf::Button>& fakeheadImageButton() const { return fakeheadImageButton_; }
    const pf::Ref<Subject>& subject() const { return subject_; }
    void setSubject(const pf::Ref<Subject>& subject) { subject_ = subject; }
    bool isDropListAppear() const { return isDropListAppear_; }
    void setIsDropListAppear(bool on) { isDropListAppear_ = on; }
    void setDelegate(pf::Weak<JVSubscribeCellDelegate> d) { delegate_ = std::move(d); }
    pf::Ref<JVSubscribeCellDelegate> delegate() const { return delegate_.lock(); }
    const pf::Ref<ZVTaskFacade>& task() const { return t_; }

    // ---- Actions -------------------------------------------------------------------------------
    void subsButtonClick();
    void leftIconClick();
    void cellClicked();
    void hudWasCanceled(const pf::Value& context) override;
    void sourceSubscribed(const pf::Notification& notification);
    void subsActionReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void unsubsActionReturn(pf::Ref<ZVTaskResult> result, pf::Value context);

private:
    void buildLayout(float height);
    void finish(const pf::Ref<ZVTaskResult>& result, bool wasSubscribed);
    void drop();

    pf::Ref<ZVTaskFacade> t_;
    bool isDropListAppear_ = false;
    pf::Weak<JVSubscribeCellDelegate> delegate_;
    pf::Ref<pf::Button> fakeCellButton_, leftPartButton_, fakeheadImageButton_, subsButton_;
    pf::Ref<pf::ImageView> cellIconView_, subSubjectArrow_;
    pf::Ref<pf::Label> cellTitle_, cellRightTitle_, staticLabelRight_, subsStatusLabel_, cellSubTitle_;
    pf::Ref<Subject> subject_;
    pf::Lifetime observer_;
    pf::Lifetime lifetime_;
};
