// The parser of the server's paged lists: the array under "data"/"list", each element built into
// the model class that the list type names (info summaries through their type factory); list
// types without a class give the raw elements. The request's key and class names are ignored.
//
// The fixed-type subclasses below are named by the list requests; each only sets its list type.
#pragma once

#include <cstdint>

#include "api/JovaResponseParser.h"

class ListResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;

    int32_t listType() const { return listType_; }
    void setListType(int32_t type) { listType_ = type; }

    // The model class of a list type; "" when its elements stay raw.
    static const char* modelClassForListType(int32_t listType);

private:
    int32_t listType_ = 0;
};

#define K5_FIXED_LIST_PARSER(Name, Type)                                 \
    class Name : public ListResponseParser {                             \
    public:                                                              \
        pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override { \
            setListType(Type);                                           \
            return ListResponseParser::parseData(data);                  \
        }                                                                \
    };

K5_FIXED_LIST_PARSER(List_User_Discuss_Parser, 1)
K5_FIXED_LIST_PARSER(List_User_Subject_Parser, 2)
K5_FIXED_LIST_PARSER(List_User_Info_Praised_Parser, 3)
K5_FIXED_LIST_PARSER(List_User_Info_Commented_Parser, 4)
K5_FIXED_LIST_PARSER(List_User_Fan_Parser, 5)
K5_FIXED_LIST_PARSER(List_User_Follow_Parser, 6)
K5_FIXED_LIST_PARSER(List_Me_Message_Parser, 11)
K5_FIXED_LIST_PARSER(List_Me_Discuss_BePraised_Parser, 12)
K5_FIXED_LIST_PARSER(List_Me_Discuss_BeCommented_Parser, 13)
K5_FIXED_LIST_PARSER(List_Me_Discuss_BeMentioned_Parser, 14)
K5_FIXED_LIST_PARSER(List_Me_Comment_BeMentioned_Parser, 15)
K5_FIXED_LIST_PARSER(List_Me_Friend_Message_Parser, 16)
K5_FIXED_LIST_PARSER(List_Me_Conversation_Parser, 17)
K5_FIXED_LIST_PARSER(List_Info_Parser, 21)
K5_FIXED_LIST_PARSER(List_Info_Comment_Parser, 22)
K5_FIXED_LIST_PARSER(List_Info_Repost_Parser, 23)
K5_FIXED_LIST_PARSER(List_Info_Praise_Parser, 24)
K5_FIXED_LIST_PARSER(List_Info_Recommend_Parser, 25)
K5_FIXED_LIST_PARSER(List_Topic_Name_Parser, 31)
K5_FIXED_LIST_PARSER(List_Subs_Latest_Subjects_Parser, 41)
K5_FIXED_LIST_PARSER(List_Subs_Hot_Subject_Parser, 42)
K5_FIXED_LIST_PARSER(List_Subs_Latest_Source_Parser, 43)
K5_FIXED_LIST_PARSER(List_Subs_Game_Subject_Parser, 45)

#undef K5_FIXED_LIST_PARSER
