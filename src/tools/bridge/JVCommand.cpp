/*
 * Decodes one bridge entry of the form [callbackId, name, arguments] into a JVCommand, and builds
 * the matching JVCommandResult. Decoding is lenient: missing slots take defaults, and arguments
 * that are neither an object nor JSON text for one are dropped rather than failing the command.
 * The text helpers turn the scalar or structured values the page sent into strings for answers and
 * for callers.
 */
#include "tools/bridge/JVCommand.h"

#include "pf/foundation/Json.h"

pf::Ref<JVCommand> JVCommand::commandFromJson(const pf::Value& entry) {
    const pf::Array* items = entry.asArray();
    if (!items) return nullptr;
    auto command = pf::make<JVCommand>();
    if (items->empty()) {
        // An empty array gives a command without a method name, which the bridge's execute
        // rejects.
        command->initWithArguments(std::nullopt, {}, {}, std::nullopt);
        return command;
    }
    pf::Value callbackId = (*items)[0];
    // For [7] the name stays kNullMethodName, and so it does for [7, null]; for [7, 3] it is the
    // number's stringValue.
    std::string name = kNullMethodName;
    if (items->size() > 1 && (*items)[1].isString()) name = *(*items)[1].asString();
    else if (items->size() > 1 && !(*items)[1].isNull()) name = (*items)[1].stringValue();
    std::optional<pf::Dictionary> arguments;
    if (items->size() > 2) {
        const pf::Value& raw = (*items)[2];
        if (const pf::Dictionary* d = raw.asDictionary()) {
            arguments = *d;
        } else if (const std::string* text = raw.asString()) {
            // Arguments sent as JSON text are parsed; text that is not a JSON object leaves the
            // arguments as none.
            if (auto parsed = pf::Json::parse(*text); parsed && parsed->asDictionary())
                arguments = *parsed->asDictionary();
        }
    }
    // Decoded commands always carry an empty class name.
    command->initWithArguments(std::move(arguments), std::move(callbackId), "", std::move(name));
    return command;
}

void JVCommand::initWithArguments(std::optional<pf::Dictionary> arguments, pf::Value callbackId, std::string className,
                                  std::optional<std::string> methodName) {
    arguments_ = std::move(arguments);
    callbackId_ = std::move(callbackId);
    className_ = std::move(className);
    methodName_ = std::move(methodName);
}

std::string JVCommand::callbackIdText() const {
    if (callbackId_.isNull()) return "(null)";
    if (const std::string* s = callbackId_.asString()) return *s;
    // Arrays and objects are written as JSON text; other scalars use stringValue.
    if (callbackId_.asArray() || callbackId_.asDictionary()) return pf::Json::write(callbackId_);
    return callbackId_.stringValue();
}

std::optional<std::string> JVCommand::argumentText(const std::string& key) const {
    if (!arguments_) return std::nullopt;
    // A missing key and an explicit null both give none through the check below.
    const pf::Value& v = pf::Value(*arguments_)[key];
    if (v.isNull()) return std::nullopt;
    if (const std::string* s = v.asString()) return *s;
    if (v.asArray() || v.asDictionary()) return pf::Json::write(v);
    return v.stringValue();
}

// Copies the three values into a new result; its document stays 0 until setDocument is called.
pf::Ref<JVCommandResult> JVCommandResult::commandResultWithcallId(std::string callbackId, int32_t code,
                                                                  std::string message) {
    auto result = pf::make<JVCommandResult>();
    result->setCallbackId(std::move(callbackId));
    result->setCode(code);
    result->setMessage(std::move(message));
    return result;
}
