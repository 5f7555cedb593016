// One command a tool page sent through the bridge, decoded from one entry of a batch
// ([callbackId, name, arguments]), and the answer the application sends back for it.
//
//   auto command = JVCommand::commandFromJson(entry);          // null: the entry is no array
//   bridge->sendResult(JVCommandResult::commandResultWithcallId(command->callbackId(), 0, "{}"));
//
// A command remembers which document of the page sent it, so that its answer never reaches a
// page loaded after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"

class JVCommand : public pf::Object {
public:
    static constexpr const char* kNullMethodName = "Null Method Name";

    // Null for an entry that is not an array.
    static pf::Ref<JVCommand> commandFromJson(const pf::Value& entry);

    void initWithArguments(std::optional<pf::Dictionary> arguments, pf::Value callbackId, std::string className,
                           std::optional<std::string> methodName);

    // As the page sent it (a string or another scalar); null when absent.
    const pf::Value& callbackId() const { return callbackId_; }
    // The callback id as the answer carries it: "(null)" when absent.
    std::string callbackIdText() const;
    const std::string& className() const { return className_; }
    // None for an empty entry.
    const std::optional<std::string>& methodName() const { return methodName_; }
    const std::optional<pf::Dictionary>& arguments() const { return arguments_; }
    // The argument as text, or none when missing or null.
    std::optional<std::string> argumentText(const std::string& key) const;

    // The page document the command came from (the bridge's count of documents).
    uint64_t document() const { return document_; }
    void setDocument(uint64_t document) { document_ = document; }

private:
    pf::Value callbackId_;
    std::string className_;
    std::optional<std::string> methodName_;
    std::optional<pf::Dictionary> arguments_;
    uint64_t document_ = 0;
};

class JVCommandResult : public pf::Object {
public:
    static pf::Ref<JVCommandResult> commandResultWithcallId(std::string callbackId, int32_t code, std::string message);

    const std::string& callbackId() const { return callbackId_; }
    void setCallbackId(std::string v) { callbackId_ = std::move(v); }
    int32_t code() const { return code_; }
    void setCode(int32_t v) { code_ = v; }
    const std::string& message() const { return message_; }
    void setMessage(std::string v) { message_ = std::move(v); }
    uint64_t document() const { return document_; }
    void setDocument(uint64_t document) { document_ = document; }

private:
    std::string callbackId_;
    int32_t code_ = 0;
    std::string message_;
    uint64_t document_ = 0;
};
