/*
 * Each getter passes pf::Configuration::value its environment variable, its settings key and its
 * built-in default, and each setter sets or clears a program override under that same settings
 * key. The override a setter places is therefore the one its paired getter reads first, and
 * passing nullopt brings back whatever the lower sources give.
 */
#include "Quantaflow/DAConfiguration.h"

#include "pf/foundation/Configuration.h"

namespace {
// These settings keys also serve as the override keys. A getter and its setter must name the same
// constant, or a value set by the program would never be read back.
constexpr const char* kReceiverUrlKey = "QuantaflowReceiverURL";
constexpr const char* kUploadKeyKey = "QuantaflowUploadKey";
constexpr const char* kActivationUrlKey = "QuantaflowActivationURL";
constexpr const char* kActivationKeyKey = "QuantaflowActivationKey";
}  // namespace

std::string DAConfiguration::receiverUrl() {
    return pf::Configuration::value("QUANTAFLOW_RECEIVER_URL", kReceiverUrlKey, kDefaultReceiverUrl);
}

std::string DAConfiguration::uploadKey() {
    return pf::Configuration::value("QUANTAFLOW_UPLOAD_KEY", kUploadKeyKey, kDefaultUploadKey);
}

std::string DAConfiguration::activationUrl() {
    return pf::Configuration::value("QUANTAFLOW_ACTIVATION_URL", kActivationUrlKey, kDefaultActivationUrl);
}

std::string DAConfiguration::activationKey() {
    return pf::Configuration::value("QUANTAFLOW_ACTIVATION_KEY", kActivationKeyKey, kDefaultActivationKey);
}

void DAConfiguration::setReceiverUrl(std::optional<std::string> url) {
    pf::Configuration::setOverride(kReceiverUrlKey, std::move(url));
}
void DAConfiguration::setUploadKey(std::optional<std::string> key) {
    pf::Configuration::setOverride(kUploadKeyKey, std::move(key));
}
void DAConfiguration::setActivationUrl(std::optional<std::string> url) {
    pf::Configuration::setOverride(kActivationUrlKey, std::move(url));
}
void DAConfiguration::setActivationKey(std::optional<std::string> key) {
    pf::Configuration::setOverride(kActivationKeyKey, std::move(key));
}
