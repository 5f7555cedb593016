// What the write screen keeps in the drafts box: the draft it last wrote (autosaved every 30 s
// while the screen is open, saved on "保存", removed on "不保存" or when sent) and the draft it
// was opened with. The screen hands its content as a Draft through the source function (null
// when there is nothing to keep); the keeper writes, replaces and removes the stored copies in
// the drafts box of the writer: the account signed in when the screen opened. The writer stays
// the same when the server refuses that account while the screen is open (the forced login
// cannot show over it), so what is written then is kept, and sent, as that account's.
//
//   drafts_ = pf::make<JVWriteDraftKeeper>([this] { return tempDraft(); });
//   lifetime().add(drafts_->startTimer());   // autosave
//   drafts_->saveDraft();         // "保存"
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/Draft.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/Timer.h"
#include "ui/ScreenServices.h"

class JVWriteDraftKeeper : public pf::Object, protected ScreenServices {
public:
    static constexpr double kAutosaveInterval = 30.0;

    // The fields of the write screen that a draft keeps.
    struct Content {
        int controllerType = 0;
        std::string text, topicName;
        std::optional<std::string> clipPath;
        double clipDuration = 0;
        pf::Ref<ImageModel> picture;
        std::string originalInfoId;
        std::optional<pf::Data> originalInfo;
        bool flag = false;
        std::string oldText;
    };
    // The draft of the content, stamped `now`; null when a non-repost has no text and nothing attached.
    static pf::Ref<Draft> draftOf(const Content& content, double now);
    static int draftTypeForControllerType(int type);
    static int controllerTypeForDraftType(int type);

    using Source = std::function<pf::Ref<Draft>()>;
    // The writer is the account signed in now.
    explicit JVWriteDraftKeeper(Source source);
    // The account the drafts are kept for and the content is sent as ("" when nobody was signed in).
    const std::string& writerId() const { return writerId_; }

    // Reopens a stored draft: it leaves the drafts box (its media move to the send cache) and an
    // autosaved copy is written at once, so it is never only in memory. The reopened draft.
    pf::Ref<Draft> reopen(const pf::Ref<Draft>& stored);
    // Starts the 30 s autosave again; the screen also keeps the timer in its own lifetime.
    const pf::Ref<pf::Timer>& startTimer();
    void stopTimer();
    bool autosaveRunning() const { return timer_ != nullptr; }
    void autoSaveDraft();
    // "保存": true when there was something to keep.
    bool saveDraft();
    // The last stored copy leaves the drafts box.
    void noSaveDraft();
    // The content as the draft to send; the stored copy leaves the box. Null when there is nothing.
    pf::Ref<Draft> takeForSending();
    const pf::Ref<Draft>& lastDraft() const { return lastDraft_; }

private:
    void replaceLast(const pf::Ref<Draft>& draft);

    Source source_;
    std::string writerId_;
    pf::Ref<Draft> lastDraft_;
    pf::Ref<pf::Timer> timer_;
    pf::Lifetime lifetime_;
};
