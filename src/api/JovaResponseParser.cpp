/*
 * Provides the parser base: lookup by class name through pf::ClassRegistry, the envelope check
 * that subclasses share, and the generic parse. A task gets a parser with parserWithName, sets its
 * key names, and calls resultOfReply. resultOfReply runs the virtual parseData and replaces a null
 * answer with the malformed-reply failure. Subclasses call envelope first, then payload, and
 * return unexpected for shapes they reject.
 */
#include "api/JovaResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/ErrorUtil.h"
#include "api/JSON.h"
#include "api/Jova.h"
#include "model/JVResponseObject.h"

pf::Ref<JovaResponseParser> JovaResponseParser::parserWithName(const std::string& className) {
    // An empty name returns null without logging anything.
    if (className.empty()) return nullptr;
    // This check guards the cast below. A name that is not registered as a subclass of
    // JovaResponseParser is logged and yields null.
    if (!pf::ClassRegistry::isSubclass(className, "JovaResponseParser")) {
        ZVLogError(
            "response parser %s is not registered: register it in src/api/ApiRegistration.cpp, "
            "registerApiClasses() (a subsystem's own parsers in its parser registration, such as "
            "src/betting/parsers/BettingParsersRegistration.cpp, registerBettingParserClasses())",
            className.c_str());
        return nullptr;
    }
    return pf::cast<JovaResponseParser>(pf::ClassRegistry::create(className));
}

pf::Ref<ZVTaskResult> JovaResponseParser::resultOfReply(JovaResponseParser& parser, const pf::Data& data) {
    pf::Ref<ZVTaskResult> result = parser.parseData(data);
    return result ? result : unexpected();
}

std::optional<pf::Dictionary> JovaResponseParser::envelope(const pf::Data& data, pf::Ref<ZVTaskResult>& failure) {
    std::optional<pf::Value> decoded = JSON::objectFromJSONData(data);
    const pf::Dictionary* dict = decoded ? decoded->asDictionary() : nullptr;
    if (!dict || !Jova::isSuccess(*dict)) {
        // An undecodable body passes a null value to ErrorUtil. A decoded body that is not a
        // dictionary, or one with a nonzero code, passes the decoded value.
        failure = ZVTaskResult::failResultWithError(ErrorUtil::errorWithResponseDic(decoded ? *decoded : pf::Value()));
        return std::nullopt;
    }
    return *dict;
}

const pf::Value& JovaResponseParser::payload(const pf::Dictionary& envelope) {
    return JsonAddition::safeObjectForKey(envelope, "data");
}

pf::Ref<ZVTaskResult> JovaResponseParser::unexpected() {
    return ZVTaskResult::failResultWithError(ErrorUtil::errorWithUnexpectedResponse());
}

pf::Ref<ZVTaskResult> JovaResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);

    if (listKeyName_.empty()) {
        // With no list key, a missing class or object key hands back the whole payload unchanged.
        if (objectClassName_.empty() || objectKeyName_.empty()) return ZVTaskResult::successResultWithData(body);
        const pf::Value& entry = JsonAddition::safeObjectForKey(body, objectKeyName_);
        // A single info summary is built by its base class, never by the type factory.
        pf::Ref<pf::Object> object = JVResponseObject::objectOfClass(objectClassName_, entry);
        // An entry that builds no object gives a success with null data. resultOfReply does not
        // replace it, because the result itself is not null.
        return ZVTaskResult::successResultWithData(object ? pf::Value(object) : pf::Value());
    }

    const pf::Value& list = JsonAddition::safeObjectForKey(body, listKeyName_);
    // With a list key but no class, the list value is returned raw, whatever its type, null
    // included.
    if (objectClassName_.empty()) return ZVTaskResult::successResultWithData(list);

    pf::Array built;
    const pf::Array* items = list.asArray();
    // A list that is not an array, or a class that does not conform, gives a success with an empty
    // array.
    if (items && JVResponseObject::conforms(objectClassName_)) {
        JVResponseObject::TypeFactory factory = JVResponseObject::typeFactory(objectClassName_);
        for (const pf::Value& item : *items) {
            // A registered type factory takes precedence; otherwise objectOfClass builds each
            // item. Items that build nothing are dropped, so the array can be shorter than the
            // list.
            pf::Ref<pf::Object> object =
                factory ? factory(item) : JVResponseObject::objectOfClass(objectClassName_, item);
            if (object) built.push_back(pf::Value(object));
        }
    }
    return ZVTaskResult::successResultWithData(pf::Value(std::move(built)));
}
