/*
 * Adds every reply parser class to pf::ClassRegistry, each paired with a second class, after the
 * model classes are registered. The pairs form a tree rooted at pf::Object: JovaResponseParser
 * sits under it; most parsers, ListResponseParser and UserListResponseParser sit under
 * JovaResponseParser; the List_ parsers and TopicListParser sit under ListResponseParser. A
 * once-flag makes later calls add nothing.
 */
#include "api/ApiRegistration.h"

#include <mutex>

#include "api/AppSettingResponseParser.h"
#include "api/CommResponseParser.h"
#include "api/FriendsTipResponseParser.h"
#include "api/GalleryInfoResponseParse.h"
#include "api/InfoIdsResponseParser.h"
#include "api/InfoSummaryDataResponseParser.h"
#include "api/InputTipStringResponseParser.h"
#include "api/JoinResponseParser.h"
#include "api/JovaResponseParser.h"
#include "api/JovaTrendsResponseParser.h"
#include "api/JovaUnreadCountParser.h"
#include "api/K6HomeInfoResponseParser.h"
#include "api/KeyResponseParser.h"
#include "api/ListResponseParser.h"
#include "api/LoginResponseParser.h"
#include "api/MentionResponseParser.h"
#include "api/PopUserListResponseParser.h"
#include "api/RawDataResponseParser.h"
#include "api/RegisterPushResponseParser.h"
#include "api/SearchSAndCResponseParser.h"
#include "api/SendResultResponseParser.h"
#include "api/SnycDownSNSAccountParser.h"
#include "api/SnycUpSNSAccountParser.h"
#include "api/SourceTipResponseParser.h"
#include "api/SubjectsTipResponseParser.h"
#include "api/TopicInfoListResponseParser.h"
#include "api/TopicListParser.h"
#include "api/UploadResponseParser.h"
#include "api/UserListResponseParser.h"
#include "api/VerifyCodeResponseParser.h"
#include "model/ModelRegistration.h"
#include "pf/foundation/ClassRegistry.h"

void registerApiClasses() {
    // This call sits outside the once-guard, so it runs on every call and always before any parser
    // is added.
    registerModelClasses();
    static std::once_flag once;
    // std::call_once runs the lambda a single time, even when several threads call at once; the
    // others wait until it has finished.
    std::call_once(once, [] {
        // The second type argument is the class each parser is paired with. A new parser needs its
        // include above and a line here naming that class.
        pf::ClassRegistry::add<AppSettingResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<CommResponseParser, JovaResponseParser>();
        // This is one of the few pairs below JovaResponseParser: FriendsTipResponseParser is
        // paired with UserListResponseParser, which is itself added further down.
        pf::ClassRegistry::add<FriendsTipResponseParser, UserListResponseParser>();
        pf::ClassRegistry::add<GalleryInfoResponseParse, JovaResponseParser>();
        pf::ClassRegistry::add<InfoIdsResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<InfoSummaryDataResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<InputTipStringResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<JoinResponseParser, JovaResponseParser>();
        // The list follows the alphabet, not the tree, so this root pair comes after several
        // parsers already paired with JovaResponseParser.
        pf::ClassRegistry::add<JovaResponseParser, pf::Object>();
        pf::ClassRegistry::add<JovaTrendsResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<JovaUnreadCountParser, JovaResponseParser>();
        pf::ClassRegistry::add<K6HomeInfoResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<KeyResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<ListResponseParser, JovaResponseParser>();
        // The List_ parsers are grouped by the area in their names (User, Me, Info, Topic, Subs).
        // Every one of them is paired with ListResponseParser, so each new list reply of this
        // family goes beside them with the same second argument.
        pf::ClassRegistry::add<List_User_Discuss_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_User_Subject_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_User_Info_Praised_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_User_Info_Commented_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_User_Fan_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_User_Follow_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Me_Message_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Me_Discuss_BePraised_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Me_Discuss_BeCommented_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Me_Discuss_BeMentioned_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Me_Comment_BeMentioned_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Me_Friend_Message_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Me_Conversation_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Info_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Info_Comment_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Info_Repost_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Info_Praise_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Info_Recommend_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Topic_Name_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Subs_Latest_Subjects_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Subs_Hot_Subject_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Subs_Latest_Source_Parser, ListResponseParser>();
        pf::ClassRegistry::add<List_Subs_Game_Subject_Parser, ListResponseParser>();
        pf::ClassRegistry::add<LoginResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<MentionResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<PopUserListResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<RawDataResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<RegisterPushResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<SearchSAndCResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<SendResultResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<SnycDownSNSAccountParser, JovaResponseParser>();
        pf::ClassRegistry::add<SnycUpSNSAccountParser, JovaResponseParser>();
        pf::ClassRegistry::add<SourceTipResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<SubjectsTipResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<TopicInfoListResponseParser, JovaResponseParser>();
        // Unlike its alphabetical neighbours, TopicListParser is paired with ListResponseParser,
        // not JovaResponseParser.
        pf::ClassRegistry::add<TopicListParser, ListResponseParser>();
        pf::ClassRegistry::add<UploadResponseParser, JovaResponseParser>();
        // This is the second class of the FriendsTipResponseParser pair, added well after it.
        pf::ClassRegistry::add<UserListResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<VerifyCodeResponseParser, JovaResponseParser>();
    });
}
