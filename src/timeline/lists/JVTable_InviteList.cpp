/*
 * Builds the sections of an invite list from its collections and turns a row's action into an
 * invitation. The section layout is worked out in one place. lettersAt, isFakeRow and userOfIndex
 * map a section and row onto dataSource_user_, dataSource_invite_ or one letter's list in
 * userDictionary_, and the table callbacks read through them, so keyArray_ must list letters in
 * the order the sections should appear. An action tap stores the person in currentInviteHuman_ and
 * opens either the SMS sheet or the SNS share screen. Both report back through
 * shareFinishWithIsSuccess, which logs the invite against that stored person.
 */
#include "timeline/lists/JVTable_InviteList.h"

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "config/BuildInfo.h"
#include "model/JVInviteUser.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Configuration.h"
#include "pf/foundation/Text.h"
#include "pf/ui/AlertView.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "timeline/lists/TimelineCellActions.h"
#include "ui/ImageHelpers.h"
#include "ui/JVRouter.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/ZVSimpleHUD.h"

namespace {

void showNotice(const std::string& message) {
    // A single-button alert with an empty weak delegate, so closing it triggers nothing further.
    pf::make<pf::AlertView>("提示", message, pf::Weak<pf::AlertViewDelegate>(), std::string("确定"))->show();
}

}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

std::string JVTable_InviteList::downloadPageAddress() {
    // The build's web address with "/download" appended is passed as the default for the two
    // configuration keys.
    return pf::Configuration::value("K5_DOWNLOAD_URL", "AppDownloadURL", BuildInfo::getWebURLString() + "/download");
}

std::string JVTable_InviteList::appDisplayName() {
    // Read from the main bundle's info dictionary on every call. Section titles and the second
    // line of a joined friend's row embed it.
    return pf::Bundle::main().objectForInfoDictionaryKey("InAppName").stringValue();
}

void JVTable_InviteList::reload() { tableView()->reloadData(); }

pf::Ref<pf::NavigationController> JVTable_InviteList::nav() const {
    // The navigation controller is held weakly, so this is null once it is gone; callers test it
    // or pass it on as is.
    return pf::cast<pf::NavigationController>(navC().lock());
}

// Letter sections follow the "joined" (when there are users) and "not yet" sections.
const JVTable_InviteList::Friends* JVTable_InviteList::lettersAt(int32_t section) const {
    // Example with users present and keyArray_ {"A","B"}: section 0 is joined, 1 is not yet, 2
    // maps to k=0 ("A") and 3 to k=1 ("B"). Without users every letter section moves down by one.
    if (!isAddressBook()) return nullptr;
    const int32_t k = section - (hasUsers() ? 2 : 1);
    // Sections before the letters and sections past the last key give null, which callers treat as
    // no rows.
    if (k < 0 || size_t(k) >= keyArray_.size()) return nullptr;
    auto at = userDictionary_.find(keyArray_[size_t(k)]);
    // A key in keyArray_ with no entry in userDictionary_ gets this shared empty list instead of
    // null, so the section exists but has zero rows.
    static const Friends none;
    return at == userDictionary_.end() ? &none : &at->second;
}

bool JVTable_InviteList::isFakeRow(pf::IndexPath indexPath) const {
    // In an address book the whole "not yet" section is this one placeholder; its people sit in
    // the letter sections after it.
    return isAddressBook() && indexPath.section == (hasUsers() ? 1 : 0);
}

pf::Ref<JVInviteUser> JVTable_InviteList::userOfIndex(pf::IndexPath indexPath) const {
    const size_t row = size_t(indexPath.row);
    // A row past the end of its list gives null rather than reading out of range.
    auto pick = [row](const Friends& f) { return row < f.size() ? f[row] : nullptr; };
    // Section 0 is the joined list only when there are users; otherwise section 0 belongs to the
    // invite side.
    if (indexPath.section == 0 && hasUsers()) return pick(dataSource_user_);
    if (isAddressBook()) {
        auto letters = lettersAt(indexPath.section);
        // Address-book invitees come only from the letter lists; dataSource_invite_ is not read
        // for them.
        return letters ? pick(*letters) : nullptr;
    }
    // An SNS list has at most two sections, and any section other than 0 with users falls through
    // to the invite list here.
    return pick(dataSource_invite_);
}

// ---- Table callbacks ----------------------------------------------------------------------------------

int32_t JVTable_InviteList::numberOfSectionsInTableView(pf::TableView&) {
    int32_t sections = hasUsers() ? 2 : 1;
    // Example: users present and three letters give 2 + 3 = 5 sections; without users, 1 + 3 = 4.
    if (isAddressBook()) sections += int32_t(keyArray_.size());
    return sections;
}

int32_t JVTable_InviteList::numberOfRowsInSection(pf::TableView&, int32_t section) {
    if (section == 0 && hasUsers()) return int32_t(dataSource_user_.size());
    // For an SNS list every section except the joined one shows dataSource_invite_, including
    // section 0 when there are no users.
    if (!isAddressBook()) return int32_t(dataSource_invite_.size());
    // With users in the list, the address book's invitees show only when there are any to invite.
    const bool hidden = hasUsers() && dataSource_invite_.empty();
    // The placeholder section keeps one row of near-zero height, so its header stays, unless the
    // invite side is hidden.
    if (isFakeRow(pf::IndexPath(section, 0))) return hidden ? 0 : 1;
    auto letters = lettersAt(section);
    // A hidden invite side also empties every letter section, even though their rows come from
    // userDictionary_.
    return hidden || !letters ? 0 : int32_t(letters->size());
}

std::string JVTable_InviteList::titleOfSection(int32_t section) const {
    const std::string app = appDisplayName();
    if (section == 0 && hasUsers()) return pf::format("已加入 %s 的好友", app.c_str());
    // The "not yet" title sits at section 1 with users and at section 0 without; in an SNS list
    // that is the invite section.
    if (section == (hasUsers() ? 1 : 0)) return pf::format("未加入 %s 的好友", app.c_str());
    const int32_t k = section - (hasUsers() ? 2 : 1);
    // Letter sections are titled with their key; a section beyond the keys gets an empty title.
    return k >= 0 && size_t(k) < keyArray_.size() ? keyArray_[size_t(k)] : std::string();
}

pf::Ref<pf::View> JVTable_InviteList::viewForHeaderInSection(pf::TableView&, int32_t section) {
    return JVUI::tableHeaderWithTitle(titleOfSection(section));
}

float JVTable_InviteList::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    // The placeholder row is kFakeRowHeight (0.01) high, so in practice only its section header
    // shows.
    return isFakeRow(indexPath) ? kFakeRowHeight : kRowHeight;
}

std::vector<std::string> JVTable_InviteList::sectionIndexTitlesForTableView(pf::TableView&) {
    // The side index appears only with three or more letters; two letters give an empty list, so
    // no index is shown.
    return keyArray_.size() >= 3 ? keyArray_ : std::vector<std::string>();
}

int32_t JVTable_InviteList::sectionForSectionIndexTitle(pf::TableView&, const std::string&, int32_t index) {
    // Index entries follow keyArray_, so entry 0 lands on the first letter section: 2 with users,
    // 1 without.
    return index + (hasUsers() ? 2 : 1);
}

pf::Ref<pf::TableViewCell> JVTable_InviteList::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    // The index colour comes from the current theme and is set again for every cell.
    if (isAddressBook()) table.setSectionIndexColor(themeManager().getColorDicWithKey("kTimelineContentColor"));
    if (isFakeRow(indexPath)) {
        auto fake = table.dequeueReusableCell(kFakeReuseId);
        // The placeholder row is a plain empty cell reused under its own identifier.
        return fake ? fake : pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, kFakeReuseId);
    }
    auto entry = userOfIndex(indexPath);
    auto cell = std::dynamic_pointer_cast<JVCellBase>(table.dequeueReusableCell(kReuseId));
    if (!cell) {
        // The people row is created by class name through the registry. If nothing is registered
        // under that name, the cast gives null and the plain fallback below is used.
        cell = pf::cast<JVCellBase>(pf::ClassRegistry::create(JVTableCell_GLContract::kClassName));
        auto row = std::dynamic_pointer_cast<JVTableCell_GLContract>(cell);
        if (row) {
            // This setup runs only for a freshly created cell; a dequeued cell keeps the
            // configuration it was given then.
            row->loadNib(JVTableCell_GLContract::kGeneralListNib, kReuseId);
            row->setCellType(kInviteCellType);
            // The list is the row's delegate, so the head-image and action-button taps come back
            // to cellHeadImageClick and cellActionTriggered.
            cell->setDelegate(std::static_pointer_cast<JVTableCellDelegate>(self<JVTable_InviteList>()));
            cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
            // Contacts have no pictures: the texts take the avatar's place.
            if (isAddressBook()) {
                if (row->headImageView()) row->headImageView()->removeFromSuperview();
                if (row->borderImageView()) row->borderImageView()->removeFromSuperview();
                // Both text labels move 40 points left into the space freed by the removed images.
                for (const auto& label : {row->nameLabel(), row->subLabel()})
                    if (label) label->setFrame(label->frame().offsetBy(-40, 0));
            }
        }
    }
    auto row = std::dynamic_pointer_cast<JVTableCell_GLContract>(cell);
    if (!row || !entry) {
        // The people subsystem has not registered its row: the platform nickname alone.
        auto plain = table.dequeueReusableCell("plainInvite");
        if (!plain) plain = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, "plainInvite");
        // Without an entry the plain cell shows an empty text, so an out-of-range row renders
        // blank.
        plain->textLabel()->setText(entry ? entry->opNickname() : std::string());
        return plain;
    }
    // The avatar is reset first so that a reused cell does not keep the previous person's picture
    // when this entry has none.
    JVAvatar::setUserAvatar(row->headImageView(), std::string());
    std::string second;
    // A nonzero status marks a friend who already uses the application. The second line then names
    // their account in it; for others it is the contact's username in an address book and empty on
    // SNS.
    if (entry->status()) {
        if (!entry->avatar().empty()) JVAvatar::setUserAvatar(row->headImageView(), entry->avatar());
        second = pf::format("%s 在使用%s", entry->nickname().c_str(), appDisplayName().c_str());
    } else {
        if (!entry->headUrl().empty()) JVAvatar::setUserAvatar(row->headImageView(), entry->headUrl());
        if (isAddressBook()) second = entry->username();
    }
    if (row->nameLabel()) row->nameLabel()->setText(entry->opNickname());
    if (row->subLabel()) row->subLabel()->setText(second);
    row->setUserAttr(entry->userAttr());
    cell->setCellEntity(entry);
    // Action state 1 for people who use the application and 0 for those still to invite; the row
    // uses it for the follow or invite action.
    row->setActionBtnState(entry->status() ? 1 : 0);
    if (auto name = row->nameLabel()) {
        name->sizeToFit();
        if (auto button = row->actionButton()) {
            auto f = name->frame();
            // The name keeps a 10-point gap before the action button. Example: a name at x=60 and
            // a button at x=250 limit the width to 180.
            f.size.width = std::min(f.size.width, button->frame().origin.x - f.origin.x - 10);
            name->setFrame(f);
        }
    }
    return cell;
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVTable_InviteList::cellHeadImageClick(JVCellBase& cell) {
    auto path = tableView()->indexPathForCell(cell);
    auto entry = path ? userOfIndex(*path) : nullptr;
    // Only friends who use the application have a profile to open; a tap on an invitee's picture
    // does nothing.
    if (!entry || !entry->status()) return;
    TimelineCellActions::pushScreen("JVUserViewController", {{"userId", entry->userId()}}, nav());
}

void JVTable_InviteList::cellActionTriggered(JVCellBase& cell) {
    auto path = tableView()->indexPathForCell(cell);
    auto entry = path ? userOfIndex(*path) : nullptr;
    if (!entry) return;
    // Stored before the status check, so even a follow tap replaces the person that a later invite
    // result is logged against.
    currentInviteHuman_ = entry;
    // A friend who uses the application is followed or unfollowed by the row itself.
    if (entry->status()) return;
    const std::string download = downloadPageAddress();
    if (isAddressBook())
        return showMessageWriter(std::string(kInviteText) + "立即下载： " + download, entry->username());
    // Maps the list's friend type to the share platform id: friend type 1 to 2, 2 to 1 and 3 to 5.
    // An address book never reaches here, and any other type gives -1.
    int32_t platformId = friendType_ == TencentWeibo ? 2
                         : friendType_ == SinaWeibo  ? 1
                         : friendType_ == Renren     ? 5
                                                     : -1;
    auto platform = platformId < 0 ? nullptr : OpenPlatformFactory::instance().getOpenPlatformInstance(platformId);
    // Only a weak reference is kept, so holding it here does not keep the platform alive.
    opb_ = platform;
    if (!platform) return ZVLogError("坑爹的type不对 friendType %d", friendType_);
    const int32_t id = platform->platform();
    // Titles follow the id the platform reports about itself, not friendType_; an unmatched id
    // gets the generic title.
    const char* title = id == 1   ? "邀请新浪微博好友"
                        : id == 5 ? "邀请人人网好友"
                        : id == 2 ? "邀请腾讯微博好友"
                                  : "邀请好友";
    // On platform 5 the mention carries the friend's uid in parentheses after the at-name; the
    // others use the at-name alone.
    std::string content = id == 5 ? pf::format("@%s(%s) ", entry->opAtName().c_str(), entry->opUid().c_str())
                                  : pf::format("@%s ", entry->opAtName().c_str());
    content += kInviteText;
    // Passing this list as the share screen's delegate is how the share result comes back to
    // shareFinishWithIsSuccess.
    pf::Dictionary parameters{
        {"delegate", pf::Value(pf::Ref<pf::Object>(self<JVTable_InviteList>()))},
        {"postTitle", "推荐"},
        {"platformType", id},
        {"title", title},
        {"shortUrl", download},
        {"shareBoradType", 1},
        {"postImg", "qr_yaoqing"},
        {"postContent", content},
    };
    JVRouter::shared()->openScreen("JVShareToSNSViewController", parameters, nav(), JVRouter::Presentation::Modal);
}

void JVTable_InviteList::showMessageWriter(const std::string& text, const std::string& number) {
    // Devices that cannot send text get a notice instead of the sheet, and no result is ever
    // reported.
    if (!pf::MessageComposeViewController::canSendText()) return showNotice("你的设备不支持发送短信");
    auto sheet = pf::make<pf::MessageComposeViewController>();
    sheet->setRecipients({number});
    sheet->setBody(text);
    // The title is set on the sheet and again on its top item so that its navigation bar shows it
    // as well.
    sheet->setTitle("短讯分享");
    if (auto top = sheet->topViewController()) top->navigationItem()->setTitle("短讯分享");
    sheet->setMessageComposeDelegate(
        std::static_pointer_cast<pf::MessageComposeViewControllerDelegate>(self<JVTable_InviteList>()));
    // Without a navigation controller the sheet is built but never shown.
    if (auto n = nav()) n->presentViewController(sheet, true);
}

void JVTable_InviteList::messageComposeViewControllerDidFinish(pf::MessageComposeViewController& controller,
                                                               pf::MessageComposeResult result) {
    switch (result) {
        case pf::MessageComposeResult::Failed:
            // On failure the result is logged as unsuccessful and the sheet is left open.
            showNotice("发送失败");
            shareFinishWithIsSuccess(false, kSmsShareType);
            return;  // the sheet stays for another try
        case pf::MessageComposeResult::Sent: shareFinishWithIsSuccess(true, kSmsShareType); break;
        // A cancel closes the sheet without logging anything.
        case pf::MessageComposeResult::Cancelled: break;
    }
    controller.dismissViewController(true);
}

void JVTable_InviteList::shareFinishWithIsSuccess(bool success, int32_t platformType) {
    // Platform type 9 is recorded as 3; every other type, including the SMS type 7, is recorded
    // unchanged.
    const int32_t shareType = platformType == 9 ? 3 : platformType;
    auto who = currentInviteHuman_;
    // Uses the person stored by the last action tap; if none was stored, the uid and nickname are
    // logged as empty strings.
    JovaStatManager::sharedInstance().logFriendInvite(who ? who->opUid() : std::string(),
                                                      who ? who->opNickname() : std::string(), shareType, success);
    ZVLogInfo("K5StatManager Log:%d", shareType);
    // Only a success shows the HUD; a failure has already shown its own notice on the SMS path.
    if (success) ZVSimpleHUD::showWithTitle("", "邀请成功");
}
