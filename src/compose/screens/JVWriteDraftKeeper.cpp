/*
 * Turns write-screen content into Draft objects and keeps the drafts box in step with one screen.
 * The writer id is fixed when the keeper is made. Each save or autosave writes the source's
 * current draft, then removes the previously written copy when its id differs. lastDraft_ is the
 * one stored copy the keeper answers for. Sending stops the timer and removes that copy.
 */
#include "compose/screens/JVWriteDraftKeeper.h"

#include "api/RunInfo.h"
#include "compose/DraftManager.h"
#include "model/JVUser.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"

// Types 1 and 2 swap, 3 stays and anything else gives 0. The reverse mapping below is therefore
// the same table.
int JVWriteDraftKeeper::draftTypeForControllerType(int type) {
    switch (type) {
        case 1: return 2;
        case 2: return 1;
        case 3: return 3;
        default: return 0;
    }
}

int JVWriteDraftKeeper::controllerTypeForDraftType(int type) {
    switch (type) {
        case 1: return 2;
        case 2: return 1;
        case 3: return 3;
        default: return 0;
    }
}

pf::Ref<Draft> JVWriteDraftKeeper::draftOf(const Content& c, double now) {
    // A clip path, or a picture with an original file, counts as an attachment.
    const bool attachment = c.clipPath.has_value() || (c.picture && !c.picture->originalImage().empty());
    // Type 2 content is kept even when empty. Any other type needs text or an attachment, or no
    // draft is made.
    if (c.controllerType != 2 && c.text.empty() && !attachment) return nullptr;
    auto draft = pf::make<Draft>();
    draft->setText(pf::text::trimWhitespaceAndNewlines(c.text));
    draft->setTopicName(c.topicName);
    // The id is `now` printed with no decimals, and %.f rounds, so 12.6 gives "13". Drafts made in
    // different rounded seconds get different ids.
    draft->setDraftId(pf::format("%.f", now));
    draft->setSaveTime(now);
    if (c.clipPath) {
        draft->setAudioFilePath(*c.clipPath);
        draft->setDuration(c.clipDuration);
    }
    if (c.picture && !c.picture->originalImage().empty()) draft->setAImageModel(c.picture);
    draft->setType(draftTypeForControllerType(c.controllerType));
    // Types 1 and 2 carry the original's id, data and flag. Only type 1 also keeps oldText.
    if (c.controllerType == 1 || c.controllerType == 2) {
        draft->setOriginalArticleId(c.originalInfoId);
        if (c.originalInfo) draft->setOriginalData(*c.originalInfo);
        draft->setFlag(c.flag);
        if (c.controllerType == 1) draft->setOldText(c.oldText);
    }
    return draft;
}

JVWriteDraftKeeper::JVWriteDraftKeeper(Source source) : source_(std::move(source)) {
    auto user = runInfo().user();
    // The writer is fixed here, so a later change of account does not move where drafts are
    // written.
    writerId_ = user ? user->userId() : std::string();
}

pf::Ref<Draft> JVWriteDraftKeeper::reopen(const pf::Ref<Draft>& stored) {
    lastDraft_ = DraftManager::getSendingDraftWithDraft(stored, writerId_);
    // Taken off the disk, the draft would live only in this screen until the first autosave;
    // writing its copy now keeps it safe from a crash or a kill in those 30 seconds.
    DraftManager::autoDraft(lastDraft_, writerId_);
    return lastDraft_;
}

const pf::Ref<pf::Timer>& JVWriteDraftKeeper::startTimer() {
    // Stopping first keeps a single timer running even when this is called twice.
    stopTimer();
    timer_ = pf::Timer::scheduled(kAutosaveInterval, true,
                                  pf::Action(self<JVWriteDraftKeeper>(), &JVWriteDraftKeeper::autoSaveDraft));
    return lifetime_.add(timer_);
}

void JVWriteDraftKeeper::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
}

void JVWriteDraftKeeper::replaceLast(const pf::Ref<Draft>& draft) {
    // Autosaves 30 s apart get different ids, so the earlier copy is removed. A draft with the
    // same id leaves the stored copy alone.
    if (lastDraft_ && lastDraft_->draftId() != draft->draftId()) noSaveDraft();
    lastDraft_ = draft;
}

void JVWriteDraftKeeper::autoSaveDraft() {
    auto draft = source_ ? source_() : nullptr;
    if (!draft) return;
    // The new copy is written before replaceLast removes the old one, so a copy is on disk at
    // every moment.
    DraftManager::autoDraft(draft, writerId_);
    replaceLast(draft);
}

bool JVWriteDraftKeeper::saveDraft() {
    auto draft = source_ ? source_() : nullptr;
    // When the source has nothing to keep, nothing is stored and the last copy stays.
    if (!draft) return false;
    DraftManager::saveDraft(draft, writerId_);
    replaceLast(draft);
    return true;
}

void JVWriteDraftKeeper::noSaveDraft() {
    if (lastDraft_) DraftManager::removeDraft(lastDraft_, writerId_);
}

pf::Ref<Draft> JVWriteDraftKeeper::takeForSending() {
    // The timer stops first, so no autosave can write the content back after its copy is removed.
    stopTimer();
    noSaveDraft();
    // lastDraft_ now holds the draft being sent, not a stored copy.
    lastDraft_ = source_ ? source_() : nullptr;
    return lastDraft_;
}
