// The base of every response parser: turns the reply bytes of one request into a ZVTaskResult.
// A parser is chosen per request by class name (registered in pf::ClassRegistry) and given the
// request's list key, object key and object class names; it lives for one parse, on a global
// queue, and touches no shared state.
//
// Every parser starts with the envelope rule: bytes that are not a JSON object, or an envelope
// whose "resCode" is not 0, give a failure with ErrorUtil's error. The generic parse then hands
// back the payload "data", one model object built from data[objectKeyName], or a list of them.
#pragma once

#include <optional>
#include <string>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Data.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"

class JovaResponseParser : public pf::Object {
public:
    JovaResponseParser() = default;
    ~JovaResponseParser() override = default;

    // The result of the reply, or null when the parser has no answer for it.
    virtual pf::Ref<ZVTaskResult> parseData(const pf::Data& data);

    const std::string& listKeyName() const { return listKeyName_; }
    void setListKeyName(std::string name) { listKeyName_ = std::move(name); }
    const std::string& objectKeyName() const { return objectKeyName_; }
    void setObjectKeyName(std::string name) { objectKeyName_ = std::move(name); }
    const std::string& objectClassName() const { return objectClassName_; }
    void setObjectClassName(std::string name) { objectClassName_ = std::move(name); }

    // A new parser of the named class; null when the name is no parser class.
    static pf::Ref<JovaResponseParser> parserWithName(const std::string& className);
    // What a task hands on for a reply: the parser's result, or, when the parser finds none in
    // it (no "data", or "data" of another shape), the malformed-reply failure (999), so that the
    // observer takes its failure path instead of reading nothing.
    static pf::Ref<ZVTaskResult> resultOfReply(JovaResponseParser& parser, const pf::Data& data);

protected:
    // Decodes and checks the envelope; on failure `failure` holds the result to hand back.
    static std::optional<pf::Dictionary> envelope(const pf::Data& data, pf::Ref<ZVTaskResult>& failure);
    // The envelope's "data" (JSON null reads as absent).
    static const pf::Value& payload(const pf::Dictionary& envelope);
    // The malformed-reply failure.
    static pf::Ref<ZVTaskResult> unexpected();

private:
    std::string listKeyName_;
    std::string objectKeyName_;
    std::string objectClassName_;
};
