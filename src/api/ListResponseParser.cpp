/*
 * Maps a numeric list type to a model class name, then builds each element of the payload's "list"
 * array into that class through JVResponseObject. When the type maps to no class, the elements
 * pass through raw.
 */
#include "api/ListResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/JSON.h"
#include "model/JVResponseObject.h"

// Types not listed here fall to the default and keep their elements raw. For example, 31 (set by
// List_Topic_Name_Parser) has no case.
const char* ListResponseParser::modelClassForListType(int32_t listType) {
    switch (listType) {
        case 1:
        case 12:
        case 14:
        case 21: return "InfoSummary";
        case 2:
        case 41:
        case 42:
        case 45:
        case 46: return "Subject";
        case 3:
        case 24: return "Praise";
        case 4:
        case 13:
        case 15:
        case 22: return "Comment";
        case 5:
        case 6: return "JVUser";
        case 11: return "Notice";
        case 16: return "PrivateMessage";
        case 17: return "Conversation";
        case 23: return "DiscussInfoSummary";
        case 25: return "HeadInfo";
        case 43: return "Source";
        default: return "";
    }
}

pf::Ref<ZVTaskResult> ListResponseParser::parseData(const pf::Data& data) {
    // The data is parsed here only to write a console note when it is not JSON. The envelope below
    // still decides the result.
    if (!JSON::objectFromJSONData(data)) ZVConsole::write("格式-----------错误？？？？？？？");
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;

    const pf::Value& list = JsonAddition::safeObjectForKey(payload(*env), "list");
    const pf::Array* items = list.asArray();
    std::string className = modelClassForListType(listType_);
    pf::Array built;
    // A missing or non-array "list" value still succeeds, with an empty array rather than a
    // failure.
    if (!items) return ZVTaskResult::successResultWithData(pf::Value(std::move(built)));
    if (className.empty()) return ZVTaskResult::successResultWithData(pf::Value(*items));

    // Summaries pick their concrete class from the element itself.
    JVResponseObject::TypeFactory factory =
        className == "InfoSummary" ? JVResponseObject::typeFactory(className) : JVResponseObject::TypeFactory();
    // For InfoSummary, the factory builds each element when one was found; otherwise objectOfClass
    // does. Null InfoSummary results are dropped silently, while every other class logs a warning
    // per dropped element. For example, type 4 maps to "Comment", so each element goes through
    // objectOfClass("Comment", item).
    for (const pf::Value& item : *items) {
        if (className == "InfoSummary") {
            pf::Ref<pf::Object> object = factory ? factory(item) : JVResponseObject::objectOfClass(className, item);
            if (object) built.push_back(pf::Value(object));
            continue;
        }
        pf::Ref<pf::Object> object = JVResponseObject::objectOfClass(className, item);
        if (object) built.push_back(pf::Value(object));
        else ZVLogWarning("列表项解析结果为空");
    }
    // The array may be shorter than the reply's list when some elements failed to build.
    return ZVTaskResult::successResultWithData(pf::Value(std::move(built)));
}
