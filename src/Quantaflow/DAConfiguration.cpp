#include "Quantaflow/DAConfiguration.h"

#include <cstdlib>
#include <mutex>

#include "pf/foundation/UserDefaults.h"

namespace {

struct Overrides {
    std::mutex mutex;
    std::optional<std::string> receiverUrl, uploadKey, activationUrl, activationKey;
};

Overrides& overrides() {
    static Overrides o;
    return o;
}

std::string resolve(std::optional<std::string> Overrides::*member, const char* env, const char* settingsKey,
                    const char* fallback) {
    {
        auto& o = overrides();
        std::lock_guard lock(o.mutex);
        if (const auto& v = o.*member) return *v;
    }
    if (const char* e = std::getenv(env); e && *e) return e;
    if (auto v = pf::UserDefaults::standard().stringForKey(settingsKey); v && !v->empty()) return *v;
    return fallback;
}

void assign(std::optional<std::string> Overrides::*member, std::optional<std::string> value) {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    o.*member = std::move(value);
}

}  // namespace

std::string DAConfiguration::receiverUrl() {
    return resolve(&Overrides::receiverUrl, "QUANTAFLOW_RECEIVER_URL", "QuantaflowReceiverURL", kDefaultReceiverUrl);
}

std::string DAConfiguration::uploadKey() {
    return resolve(&Overrides::uploadKey, "QUANTAFLOW_UPLOAD_KEY", "QuantaflowUploadKey", kDefaultUploadKey);
}

std::string DAConfiguration::activationUrl() {
    return resolve(&Overrides::activationUrl, "QUANTAFLOW_ACTIVATION_URL", "QuantaflowActivationURL",
                   kDefaultActivationUrl);
}

std::string DAConfiguration::activationKey() {
    return resolve(&Overrides::activationKey, "QUANTAFLOW_ACTIVATION_KEY", "QuantaflowActivationKey",
                   kDefaultActivationKey);
}

void DAConfiguration::setReceiverUrl(std::optional<std::string> url) { assign(&Overrides::receiverUrl, std::move(url)); }
void DAConfiguration::setUploadKey(std::optional<std::string> key) { assign(&Overrides::uploadKey, std::move(key)); }
void DAConfiguration::setActivationUrl(std::optional<std::string> url) {
    assign(&Overrides::activationUrl, std::move(url));
}
void DAConfiguration::setActivationKey(std::optional<std::string> key) {
    assign(&Overrides::activationKey, std::move(key));
}
