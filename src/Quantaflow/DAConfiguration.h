// The configuration of the statistics library: where batches are uploaded, where a campaign
// is activated, and the two 16-character AES-128 keys. Each value is, first found wins: one
// set here by the program (tests, tools), the environment variable, the standard settings
// store's key, the built-in default. Keys are never logged.
//
//   value              environment                   settings key
//   receiver address   QUANTAFLOW_RECEIVER_URL       "QuantaflowReceiverURL"
//   upload key         QUANTAFLOW_UPLOAD_KEY         "QuantaflowUploadKey"
//   activation address QUANTAFLOW_ACTIVATION_URL     "QuantaflowActivationURL"
//   activation key     QUANTAFLOW_ACTIVATION_KEY     "QuantaflowActivationKey"
#pragma once

#include <optional>
#include <string>

class DAConfiguration {
public:
    static constexpr const char* kDefaultReceiverUrl = "https://stat.k5community.invalid/receiver";
    static constexpr const char* kDefaultUploadKey = "K5qf!Upl0ad#2014";
    static constexpr const char* kDefaultActivationUrl = "https://campaign.k5community.invalid/receiver";
    static constexpr const char* kDefaultActivationKey = "K5qf!Act1vate#14";

    static std::string receiverUrl();
    static std::string uploadKey();
    static std::string activationUrl();
    static std::string activationKey();

    // nullopt drops the program's own value, so the environment, settings or default apply.
    static void setReceiverUrl(std::optional<std::string> url);
    static void setUploadKey(std::optional<std::string> key);
    static void setActivationUrl(std::optional<std::string> url);
    static void setActivationKey(std::optional<std::string> key);
};
