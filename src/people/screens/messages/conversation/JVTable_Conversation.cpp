/*
 * Backs the conversation table. messages_ is the flat list of messages, and keyArray_ and
 * sourceDict_ group the same messages into sections, each led by a time header row. setTableData
 * merges local and server copies of a message and rebuilds everything. setLoadMoreData puts an
 * older page in front. The cell callbacks edit section rows in place, delete messages, open
 * pictures and play voice clips. Send results arrive by notification and rerun the merge when a
 * sent message now has a copy, and a cell that starts sending makes the owner poll.
 */
#include "people/screens/messages/conversation/JVTable_Conversation.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/RunInfo.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Notification.h"
#include "pf/runtime/NotificationCenter.h"
#include "people/JVDB_PrivateMessage.h"
#include "ui/JVRouter.h"
#include "ui/JVSoundPlayer.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/UiNotifications.h"

namespace {

using Messages = std::vector<pf::Ref<PrivateMessageLocal>>;

// The height a text needs in the bubble, for its first 400 characters.
float textHeight(const std::string& text) {
    // The measuring view gets only a starting frame; sizeThatFits with a 100000-point bound lets
    // the text grow as tall as it needs at the bubble's maximum width.
    JVMeTextView measure(pf::Rect(0, 0, JVTable_Conversation_Cell::kMaxTextWidth, 36));
    measure.setMaxWidth(JVTable_Conversation_Cell::kMaxTextWidth);
    measure.setTheText(pf::text::substring(text, pf::Range(0, JVTable_Conversation_Cell::kShownCharacters)));
    return measure.sizeThatFits(pf::Size(JVTable_Conversation_Cell::kMaxTextWidth, 100000)).height;
}

}  // namespace

JVTable_Conversation::~JVTable_Conversation() = default;

// Pull-down refresh is the only paging gesture here: the load-more cell is hidden and the footer
// set to NoMore. Send results come in by notification to messageSendReturned, observed through
// sendReturns_.
void JVTable_Conversation::customInit() {
    JVTable_Base::customInit();
    setCanPullRefresh(true);
    setNeedShowLoadMoreCell(false);
    tableView()->setloadFootViewState(LoadMoreCell::NoMore);
    sendReturns_.observe(pf::Action(self<JVTable_Conversation>(), &JVTable_Conversation::messageSendReturned),
                         PrivateMessageLocal::kNotificationMsgSendReturn);
}

// Display order: a local message is placed by the time it was created on this device, any other
// message by its server time.
int64_t JVTable_Conversation::sortTime(const PrivateMessageLocal& m) {
    return m.isLocal() ? m.createTimeLocal() : m.createTime();
}

// Merge key: once a local message is sent it carries the server's time, so it lines up with the
// copy a poll or page returns. An unsent one keeps its local time and cannot meet a server copy.
int64_t JVTable_Conversation::mergeTime(const PrivateMessageLocal& m) {
    if (m.isLocal()) return m.state() == PrivateMessageLocal::kStateSent ? m.createTime() : m.createTimeLocal();
    return m.createTime();
}

bool JVTable_Conversation::isCopy(const PrivateMessageLocal& a, const PrivateMessageLocal& b) {
    // An empty or "0" id never matches, so messages without a server id are never merged, even
    // when their times agree.
    return mergeTime(a) == mergeTime(b) && a.msgId() == b.msgId() && !a.msgId().empty() && a.msgId() != "0";
}

// Type 1 is text and type 2 a picture; any other type gets a fixed 49. A picture's row is its
// fitted height plus 21, e.g. 120 fitted gives 141, but a fit of 29 or less, or no image at all,
// gives 50.
float JVTable_Conversation::heightOfMessage(const PrivateMessageLocal& m) {
    if (m.type() == 1) return textHeight(m.text()) + 35;
    if (m.type() == 2) {
        pf::Ref<pf::Image> image = m.origSizeImage() ? m.origSizeImage() : m.thumbImage();
        if (!image) return 50;
        const float h = JVTable_Conversation_Cell::fitSizeOfImage(image).height;
        return h > 29 ? h + 21 : 50;
    }
    return 49;
}

// ---- Content ------------------------------------------------------------------------------------------

void JVTable_Conversation::setTableData(const Messages& input) {
    // Copies of one message share their merge time and server id; a local copy is the one kept.
    Messages all;
    // Null entries are dropped before sorting, so the rest of the method never sees one.
    for (const auto& m : input)
        if (m) all.push_back(m);
    // Sorting by merge time puts all copies of one message into one run of equal times, and the
    // inner loop scans only that run.
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return mergeTime(*a) < mergeTime(*b); });
    std::vector<bool> dropped(all.size(), false);
    for (size_t i = 0; i < all.size(); ++i) {
        if (dropped[i]) continue;
        // Among copies the first in order survives, unless a later copy is local and the first is
        // not. In that case the first is dropped and its scan ends, so the local copy becomes the
        // survivor checked against the rest. E.g. server S then local L: S is dropped and L is
        // kept.
        for (size_t j = i + 1; j < all.size() && mergeTime(*all[j]) == mergeTime(*all[i]); ++j) {
            if (dropped[j] || !isCopy(*all[j], *all[i])) continue;
            if (all[i]->isLocal() && all[j]->isLocal()) ZVLogError("两个都不是local message;msgId createTime 一样");
            if (all[j]->isLocal() && !all[i]->isLocal()) {
                dropped[i] = true;
                break;
            }
            dropped[j] = true;
        }
    }
    Messages kept;
    for (size_t i = 0; i < all.size(); ++i)
        if (!dropped[i]) kept.push_back(all[i]);
    // The survivors are then ordered for display by sortTime rather than by merge time.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return sortTime(*a) < sortTime(*b); });
    messages_ = kept;
    // lastMsgCreateTime_ takes the server time of the newest message that is sent or came from the
    // server. Unsent messages are skipped, and if none qualifies it keeps its previous value.
    for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
        const int32_t s = (*it)->state();
        if (s == PrivateMessageLocal::kStateSent || s == PrivateMessageLocal::kStateFromServer) {
            lastMsgCreateTime_ = (*it)->createTime();
            break;
        }
    }
    // Clearing first matters because buildSections appends to any key already in the dictionary
    // instead of starting a new section.
    keyArray_.clear();
    sourceDict_.clear();
    buildSections(messages_, keyArray_, sourceDict_);
    reload();
    auto table = tableView();
    table->layoutIfNeeded();
    const float content = table->contentSize().height, frameH = table->bounds().size.height;
    // When the rows overflow the table, it jumps without animation so that the newest message sits
    // at the bottom.
    if (content > frameH) table->setContentOffset(pf::Point(0, content - frameH), false);
}

// A new section starts at the first message and whenever the gap to the previous message exceeds
// kSectionGap, so one section can span longer than the gap. With gap G, times t, t+G and t+2G+1
// give a section keyed t with two rows and one keyed t+2G+1.
void JVTable_Conversation::buildSections(const Messages& sorted, std::vector<std::string>& keys,
                                         std::map<std::string, Messages>& dict) const {
    int64_t previous = 0;
    std::string key;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const int64_t t = sortTime(*sorted[i]);
        if (i == 0 || t - previous > kSectionGap) {
            key = pf::format("%lld", static_cast<long long>(t));
            // Two sections starting at one time share a key: the later one joins the first.
            if (!dict.count(key)) keys.push_back(key);
        }
        dict[key].push_back(sorted[i]);
        previous = t;
    }
}

// With no page, only the pull animation ends. A page is sorted by server time, put in front of
// messages_ and split into its own sections. A key already in sourceDict_ keeps its existing rows,
// and new keys go before the current ones in page order.
void JVTable_Conversation::setLoadMoreData(const std::optional<Messages>& page) {
    if (!page) {
        JVTable_Base::doneRefreshTableViewData();
        return;
    }
    Messages older = *page;
    std::stable_sort(older.begin(), older.end(),
                     [](const auto& a, const auto& b) { return a->createTime() < b->createTime(); });
    messages_.insert(messages_.begin(), older.begin(), older.end());
    std::vector<std::string> keys;
    std::map<std::string, Messages> dict;
    buildSections(older, keys, dict);
    for (const auto& k : keys) {
        if (sourceDict_.count(k)) continue;
        sourceDict_[k] = dict[k];
    }
    std::vector<std::string> fresh;
    for (const auto& k : keys)
        if (std::find(keyArray_.begin(), keyArray_.end(), k) == keyArray_.end()) fresh.push_back(k);
    keyArray_.insert(keyArray_.begin(), fresh.begin(), fresh.end());
    doneLoadingTableViewData();
}

void JVTable_Conversation::doneLoadingTableViewData() {
    JVTable_Base::doneRefreshTableViewData();
    auto table = tableView();
    const float before = table->contentSize().height;
    reload();
    table->layoutIfNeeded();
    // The offset keeps the rows that were on screen in place, with 60 points of the new rows above
    // them: a height of 1000 before and 1600 after gives 540. Growth under 60 points clamps to 0,
    // and only then is the move animated, over 0.2 s.
    const float offset = std::max(0.0f, table->contentSize().height - before - 60);
    pf::View::animate(offset == 0 ? 0.2 : 0.0, [table, offset] { table->setContentOffset(pf::Point(0, offset)); });
}

void JVTable_Conversation::reload() { tableView()->reloadData(); }

pf::Ref<PrivateMessageLocal> JVTable_Conversation::messageAt(pf::IndexPath indexPath) const {
    // Row 0 of each section is its time header, so message rows are shifted by one. A header or a
    // bad section gives null, with a log only when the row could have held a message.
    if (indexPath.section < 0 || size_t(indexPath.section) >= keyArray_.size() || indexPath.row < 1) {
        if (indexPath.row >= 1) ZVLogEmergency("data array index exceed the max");
        return nullptr;
    }
    const auto& rows = sourceDict_.at(keyArray_[size_t(indexPath.section)]);
    if (size_t(indexPath.row - 1) >= rows.size()) {
        ZVLogEmergency("data array index exceed the max");
        return nullptr;
    }
    return rows[size_t(indexPath.row - 1)];
}

void JVTable_Conversation::stopPlayer() {
    // Playback is stopped only after this table has started a clip, since cellActionTriggered sets
    // the flag.
    if (needStopWhenQuit_)
        if (auto player = JVSoundPlayer::shared()) player->stopPlay();
}

// ---- Table callbacks ----------------------------------------------------------------------------------

int32_t JVTable_Conversation::numberOfSectionsInTableView(pf::TableView&) { return int32_t(keyArray_.size()); }

int32_t JVTable_Conversation::numberOfRowsInSection(pf::TableView&, int32_t section) {
    if (section < 0 || size_t(section) >= keyArray_.size()) return 0;
    // The extra row is the section's time header.
    return int32_t(sourceDict_.at(keyArray_[size_t(section)]).size()) + 1;
}

float JVTable_Conversation::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    if (indexPath.row == 0) return kHeaderHeight;
    auto m = messageAt(indexPath);
    // A row whose message cannot be found collapses to zero height.
    return m ? heightOfMessage(*m) : 0;
}

pf::Ref<pf::TableViewCell> JVTable_Conversation::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    if (indexPath.row == 0) {
        // Header cells are styled once when created; reuse changes only their text.
        auto cell = table.dequeueReusableCell(kHeaderReuseIdentifier);
        if (!cell) {
            cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, kHeaderReuseIdentifier);
            cell->textLabel()->setFont(themeManager().getFontWithIdentifier("kMePMMessagePublishtimeSize"));
            cell->textLabel()->setTextColor(themeManager().getColorDicWithKey("kMePMMessagePublishtimeColor"));
            cell->textLabel()->setTextAlignment(pf::TextAlignment::Center);
            cell->setBackgroundColor(pf::Color::clear());
            cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
        }
        const std::string& key = keyArray_[size_t(indexPath.section)];
        // The section key holds milliseconds, and dividing by 1000 gives the seconds the shown
        // date is built from.
        const int64_t seconds = pf::Value(key).longLongValue() / 1000;
        cell->textLabel()->setText(JVUI::msgTimeDisplayString(pf::Date(double(seconds))));
        return cell;
    }
    auto cell =
        pf::cast<JVTable_Conversation_Cell>(table.dequeueReusableCell(JVTable_Conversation_Cell::kReuseIdentifier));
    if (!cell) {
        cell = pf::make<JVTable_Conversation_Cell>();
        cell->cellInit();
        cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
        // The delegate and navigation controller are set only on a new cell; the cell reports back
        // to this table through ConversationCellDelegate.
        cell->setDelegate(std::static_pointer_cast<ConversationCellDelegate>(self<JVTable_Conversation>()));
        cell->setBackgroundColor(pf::Color::clear());
        cell->setNavC(pf::cast<pf::NavigationController>(navC().lock()));
    }
    cell->setTalkTo(talkTo_);
    // The stored index is what cellNeedRefresh, cellRemoved and cellActionTriggered later use to
    // find the row, so it is set again on every reuse.
    cell->setIndex(indexPath);
    cell->writePrivateMessage(messageAt(indexPath));
    return cell;
}

void JVTable_Conversation::pullListViewDidTriggerRefresh(PullListView& list) {
    auto d = delegate();
    if (d) d->tableScrolls(list);
    // Pulling down asks for the page before the oldest message shown.
    if (d)
        d->tableLoadMoreTriggered(list,
                                  messages_.empty() ? pf::Value() : pf::Value(pf::Ref<pf::Object>(messages_.front())));
}

// Paging happens only at the top, so a load-more at the bottom is answered with no more.
void JVTable_Conversation::pullListViewDidTriggerLoadMore(PullListView& list) { list.setNoMore(std::string()); }

// ---- Cell callbacks -----------------------------------------------------------------------------------

void JVTable_Conversation::messageBeginSending() {
    // The owner is held weakly; once it is gone, a cell that starts sending triggers no poll.
    if (auto owner = owner_.lock()) owner->getNewMessages();
}

void JVTable_Conversation::messageSendReturned(pf::Ref<pf::Notification> notification) {
    auto sent = notification ? notification->object().as<PrivateMessageLocal>() : nullptr;
    // Only a message that ended as sent and that this table holds, compared by reference, is
    // considered.
    if (!sent || sent->state() != PrivateMessageLocal::kStateSent) return;
    if (std::find(messages_.begin(), messages_.end(), sent) == messages_.end()) return;
    // A poll answered before this send could not match its copy to the message, which had no
    // server id yet; now it has, and the merge keeps the local one.
    const bool copied =
        std::any_of(messages_.begin(), messages_.end(), [&](const auto& m) { return m != sent && isCopy(*m, *sent); });
    // Without another copy the table is left alone, which avoids a full rebuild and a jump to the
    // bottom.
    if (!copied) return;
    const Messages current = messages_;
    setTableData(current);
}

void JVTable_Conversation::cellNeedRefresh(JVTable_Conversation_Cell& cell) {
    const pf::IndexPath index = cell.index();
    if (index.section < 0 || size_t(index.section) >= keyArray_.size()) return;
    auto& rows = sourceDict_[keyArray_[size_t(index.section)]];
    if (index.row < 1 || size_t(index.row - 1) >= rows.size()) {
        ZVLogError("error %d,%d", index.row, index.section);
        return;
    }
    // The cell's message replaces the section row, and messages_ is not touched. When the row is
    // the last of the last section, that is the newest message, lastMsgCreateTime_ follows its
    // server time.
    rows[size_t(index.row - 1)] = cell.pml();
    if (size_t(index.section) + 1 == keyArray_.size() && size_t(index.row) == rows.size() && cell.pml())
        lastMsgCreateTime_ = cell.pml()->createTime();
    reload();
}

void JVTable_Conversation::cellRemoved(JVTable_Conversation_Cell& cell) {
    auto message = cell.pml();
    if (!message) return;
    // Rows are matched by reference, and only the first section holding the message loses it. A
    // section left empty loses its key as well, so no lone header remains.
    for (size_t s = 0; s < keyArray_.size(); ++s) {
        auto& rows = sourceDict_[keyArray_[s]];
        auto it = std::find(rows.begin(), rows.end(), message);
        if (it == rows.end()) continue;
        rows.erase(it);
        if (rows.empty()) {
            sourceDict_.erase(keyArray_[s]);
            keyArray_.erase(keyArray_.begin() + long(s));
        }
        break;
    }
    // The stored copy is deleted by local id even when no section held the message.
    JVDB_PrivateMessage::instance()->deleteMsgWithLocalId(message->msgIdLocal());
    // messages_ is rebuilt from the sections in key order, so afterwards it holds exactly what is
    // shown.
    messages_.clear();
    for (const auto& key : keyArray_)
        for (const auto& m : sourceDict_[key]) messages_.push_back(m);
    reload();
}

void JVTable_Conversation::cellActionTriggered(JVTable_Conversation_Cell& cell) {
    // Taps do nothing while a voice clip is being recorded.
    if (isRecording_) return;
    auto m = messageAt(cell.index());
    if (!m) return;
    if (m->type() == 2) {
        // A picture opens full screen in the gallery, with the same URL as both preview and
        // original.
        pf::Dictionary params{{"previewURL", m->imageUrl()}, {"originURL", m->imageUrl()}};
        JVRouter::shared()->openScreen("ZVGalleryViewController", params, pf::cast<pf::ViewController>(navC().lock()),
                                       JVRouter::Presentation::FullScreen);
        return;
    }
    if (m->type() != 3) return;
    // Type 3 is a voice clip. A URL is preferred to stored audio data, and a clip with neither is
    // only logged.
    needStopWhenQuit_ = true;
    auto identifier = pf::make<SoundIdentifier>();
    identifier->setIsChat(true);
    if (!m->audioUrl().empty()) identifier->setUrl(m->audioUrl());
    else if (!m->audioData().empty()) identifier->setSoundData(m->audioData());
    else {
        ZVLogError("私信播放音频无数据");
        return;
    }
    auto player = JVSoundPlayer::shared();
    if (!player) return;
    // A tap on the clip that is already paused or playing toggles it. For data-only clips the
    // player compares identifiers, otherwise its playing URL.
    const bool same = player->getPlayerState() != JVSoundPlayer::Stopped &&
                      (m->audioUrl().empty() ? player->isEqualWithSoundIdentifer(identifier)
                                             : player->getPlayingUrl() == m->audioUrl());
    if (same) {
        if (player->getPlayerState() == JVSoundPlayer::Paused) player->resumePlay();
        else if (player->getPlayerState() == JVSoundPlayer::Playing) player->pausePlay();
        else ZVLogInfo("not possible");
        return;
    }
    // A new clip shifts the current index to last so that APSChanged can stop the old cell's
    // animation. Clearing lifetime_ first leaves a single play-state observer.
    lastAudioIndex_ = currentAudioIndex_;
    currentAudioIndex_ = cell.index();
    lifetime_.clear();
    lifetime_.observe(pf::Action(self<JVTable_Conversation>(), &JVTable_Conversation::APSChanged),
                      kKeyOfPlayStateChangeNotification);
    player->setPlayerSource("");
    player->startPlaySoundWithIdentifier(identifier, JVSoundPlayer::Audio);
}

pf::Ref<JVTable_Conversation_Cell> JVTable_Conversation::visibleCell(pf::IndexPath indexPath) const {
    // A negative section yields null without asking the table view.
    if (indexPath.section < 0) return nullptr;
    return pf::cast<JVTable_Conversation_Cell>(tableView()->cellForRowAtIndexPath(indexPath));
}

void JVTable_Conversation::APSChanged() {
    auto m = messageAt(currentAudioIndex_);
    auto player = JVSoundPlayer::shared();
    if (!m || !player) return;
    // A state change applies only when the player holds the current clip: matched by URL, or, for
    // a data-only clip, whenever stored data exists.
    const bool holds = !m->audioUrl().empty() ? player->getPlayingUrl() == m->audioUrl() : !m->audioData().empty();
    if (!holds) return;
    // The last cell is stopped before the current one is set, so when both indexes name the same
    // cell it ends in the current state.
    if (auto last = visibleCell(lastAudioIndex_)) last->stopVolumnAnimation();
    if (auto current = visibleCell(currentAudioIndex_)) {
        if (player->getPlayerState() == JVSoundPlayer::Playing) current->startVolumnAnimation();
        else current->stopVolumnAnimation();
    }
}
