// A user's friends on one SNS platform or in the address book, in sections: those who already
// use the application (followed from their row) and those who do not (invited: SNS friends
// through the SNS compose screen "JVShareToSNSViewController" with a prepared text, contacts by
// text message). Rows are the people row "JVTableCell_GL" of type 8, made by name. The owner
// fills the collections; no screen of the application owns one yet.
//
//   auto list = JVTable_Base::create<JVTable_InviteList>(frame);
//   list->setFriendType(JVTable_InviteList::AddressBook);
//   list->setKeyArray({"A", "B", "L"}); list->setUserDictionary(byLetter); list->reload();
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pf/ui/MessageComposeViewController.h"
#include "timeline/lists/NeighbourRows.h"
#include "ui/JVCellBase.h"
#include "ui/JVTable_Base.h"

class JVInviteUser;
class OpenPlatformBase;

class JVTable_InviteList : public JVTable_Base,
                           public JVTableCellDelegate,
                           public pf::MessageComposeViewControllerDelegate,
                           public JVShareToSNSDelegate {
public:
    enum FriendType : int32_t { TencentWeibo = 1, SinaWeibo = 2, Renren = 3, AddressBook = 4 };
    using Friends = std::vector<pf::Ref<JVInviteUser>>;
    static constexpr float kRowHeight = 55;
    static constexpr float kFakeRowHeight = 0.01f;
    static constexpr float kHeaderHeight = 30;
    static constexpr int32_t kInviteCellType = 8;
    static constexpr int32_t kSmsShareType = 7;
    static constexpr const char* kReuseId = "GeneralList";
    static constexpr const char* kFakeReuseId = "fake";
    static constexpr const char* kInviteText =
        "我在用#幻晶奇谭助手#，这是一个幻晶奇谭官方与星港观游志合作开发的游戏助手。深度为幻晶玩家定制，有幻晶奇谭资讯、"
        "激活码/礼包、攻略、活动、卡牌数据库等。你也来试试吧。";

    using JVTable_Base::JVTable_Base;

    int32_t friendType() const { return friendType_; }
    void setFriendType(int32_t type) { friendType_ = type; }
    const std::map<std::string, Friends>& userDictionary() const { return userDictionary_; }
    void setUserDictionary(std::map<std::string, Friends> d) { userDictionary_ = std::move(d); }
    const Friends& dataSource_invite() const { return dataSource_invite_; }
    void setDataSource_invite(Friends f) { dataSource_invite_ = std::move(f); }
    const Friends& dataSource_user() const { return dataSource_user_; }
    void setDataSource_user(Friends f) { dataSource_user_ = std::move(f); }
    const std::vector<std::string>& keyArray() const { return keyArray_; }
    void setKeyArray(std::vector<std::string> k) { keyArray_ = std::move(k); }
    const pf::Ref<JVInviteUser>& currentInviteHuman() const { return currentInviteHuman_; }
    // Shows the collections as they are now.
    void reload();

    // The address of the application's download page that invitations carry (a setting).
    static std::string downloadPageAddress();
    static std::string appDisplayName();

    pf::Ref<JVInviteUser> userOfIndex(pf::IndexPath indexPath) const;
    // The SMS sheet with the text for the one number.
    void showMessageWriter(const std::string& text, const std::string& number);

    // Row cell events.
    void cellHeadImageClick(JVCellBase& cell) override;
    void cellActionTriggered(JVCellBase& cell) override;
    // Results of an invitation.
    void messageComposeViewControllerDidFinish(pf::MessageComposeViewController& controller,
                                               pf::MessageComposeResult result) override;
    void shareFinishWithIsSuccess(bool success, int32_t platformType) override;

    // Table callbacks.
    int32_t numberOfSectionsInTableView(pf::TableView&) override;
    int32_t numberOfRowsInSection(pf::TableView&, int32_t section) override;
    float heightForHeaderInSection(pf::TableView&, int32_t) override { return kHeaderHeight; }
    pf::Ref<pf::View> viewForHeaderInSection(pf::TableView&, int32_t section) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) override;
    std::vector<std::string> sectionIndexTitlesForTableView(pf::TableView&) override;
    int32_t sectionForSectionIndexTitle(pf::TableView&, const std::string& title, int32_t index) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView&, pf::IndexPath) override {}

    // The section's title ("" for a letter section's own letter is never empty).
    std::string titleOfSection(int32_t section) const;

private:
    bool isAddressBook() const { return friendType_ == AddressBook; }
    bool hasUsers() const { return !dataSource_user_.empty(); }
    // The invisible row that carries the "not yet" title in an address book.
    bool isFakeRow(pf::IndexPath indexPath) const;
    pf::Ref<pf::NavigationController> nav() const;
    const Friends* lettersAt(int32_t section) const;

    int32_t friendType_ = 0;
    std::map<std::string, Friends> userDictionary_;
    Friends dataSource_invite_, dataSource_user_;
    std::vector<std::string> keyArray_;
    pf::Ref<JVInviteUser> currentInviteHuman_;
    pf::Weak<OpenPlatformBase> opb_;
};
