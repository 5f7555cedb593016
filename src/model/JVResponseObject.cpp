/*
 * Builds models by class name and reads reply fields. objectOfClass() and conforms() go through
 * pf::ClassRegistry and use dynamic_cast to test for the model protocol. Type factories live in a
 * name-keyed map guarded by a mutex, so they can be registered and looked up from any thread.
 * Every keyed JVRead reader goes through value(), so an absent key and a JSON null reach each
 * conversion alike.
 */
#include "model/JVResponseObject.h"

#include <map>
#include <mutex>

#include "ZVKits/ZVFoundation/JsonAddition.h"

namespace {

std::mutex& factoryLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, JVResponseObject::TypeFactory>& factories() {
    // Read by parsers on the global queues, which may still run while the process ends.
    static auto& table = *new std::map<std::string, JVResponseObject::TypeFactory>();
    return table;
}

}  // namespace

bool JVResponseObject::conforms(const std::string& className) {
    // Tests conformance by creating a throwaway instance of the class and casting it.
    if (className.empty() || !pf::ClassRegistry::isRegistered(className)) return false;
    return dynamic_cast<JVResponseObject*>(pf::ClassRegistry::create(className).get()) != nullptr;
}

pf::Ref<pf::Object> JVResponseObject::objectOfClass(const std::string& className, const pf::Value& dictionary) {
    const pf::Dictionary* d = dictionary.asDictionary();
    if (!d || className.empty()) return nullptr;
    pf::Ref<pf::Object> object = pf::ClassRegistry::create(className);
    auto* model = dynamic_cast<JVResponseObject*>(object.get());
    // A registered class that is not a model is dropped here, never returned unfilled.
    if (!model) return nullptr;
    model->initWithDictionary(*d);
    return object;
}

void JVResponseObject::registerTypeFactory(const std::string& className, TypeFactory factory) {
    std::lock_guard lock(factoryLock());
    // A second registration for the same name replaces the first.
    factories()[className] = std::move(factory);
}

JVResponseObject::TypeFactory JVResponseObject::typeFactory(const std::string& className) {
    std::lock_guard lock(factoryLock());
    auto it = factories().find(className);
    // An unknown name yields an empty std::function, which is false when tested.
    return it == factories().end() ? TypeFactory() : it->second;
}

const pf::Value& JVRead::value(const pf::Dictionary& d, std::string_view key) {
    return JsonAddition::safeObjectForKey(d, key);
}

std::string JVRead::text(const pf::Dictionary& d, std::string_view key) { return value(d, key).stringValue(); }
int32_t JVRead::int32(const pf::Dictionary& d, std::string_view key) { return value(d, key).intValue(); }
int64_t JVRead::int64(const pf::Dictionary& d, std::string_view key) { return value(d, key).longLongValue(); }
bool JVRead::boolean(const pf::Dictionary& d, std::string_view key) { return value(d, key).boolValue(); }
double JVRead::number(const pf::Dictionary& d, std::string_view key) { return value(d, key).doubleValue(); }

const pf::Dictionary& JVRead::object(const pf::Dictionary& d, std::string_view key) {
    // One shared empty dictionary, so the returned reference stays valid whatever the caller reads
    // from it.
    static const pf::Dictionary empty;
    const pf::Dictionary* nested = value(d, key).asDictionary();
    return nested ? *nested : empty;
}

pf::Value JVRead::textOrNull(const std::string& s) { return s.empty() ? pf::Value() : pf::Value(s); }

pf::Array JVRead::array(const pf::Dictionary& d, std::string_view key) {
    const pf::Array* items = value(d, key).asArray();
    // Returns a copy of the array.
    return items ? *items : pf::Array();
}
