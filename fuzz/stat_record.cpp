// The statistics library's records, from the formatter on the device to the receiver's upload
// reader. Texts from the input (event ids, user ids, attribute names and values, device facts)
// are formatted into records; each record must be one JSON object a line holding exactly those
// texts. The lines then go the client's way (gzip, cipher) into the receiver, which must read
// them back; and the raw input is read by the receiver as an upload body and an activation.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Quantaflow/DAConfiguration.h"
#include "Quantaflow/DAJsonFormatter.h"
#include "Quantaflow/DATracker.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "portal/PortalCipher.h"
#include "portal/StatisticsReceiver.h"

namespace {
std::vector<std::string> pieces(std::string_view s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size() && out.size() < 6) {
        size_t end = s.find('\x1f', start);
        if (end == std::string_view::npos) end = s.size();
        out.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
    while (out.size() < 6) out.emplace_back();
    return out;
}

portal::StatisticsReceiver::Keys keys() {
    return {"fuzz-app", DAConfiguration::uploadKey(), DAConfiguration::activationKey()};
}

portal::StatisticsReceiver::Outcome receive(const std::string& body) {
    auto header = [&](const std::string& name) -> std::string {
        if (name == "Content-Type") return "application/x-gzip";
        if (name == "Content-Length") return std::to_string(body.size());
        if (name == "SDK-Ver") return "1.4";
        if (name == "x-upload-time") return "1400000000";
        if (name == "Hashed-APPKEY") return portal::PortalCipher::sha1Hex("fuzz-app");
        return "";
    };
    return portal::StatisticsReceiver::readUpload(header, "gzip", body, keys());
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view s = fuzz::text(data, size);
    auto p = pieces(s);
    // What the formatter promises to keep: the texts as valid UTF-8 (invalid bytes replaced).
    std::vector<std::string> expected;
    for (const auto& piece : p) expected.push_back(pf::text::validUtf8(piece));

    pf::Dictionary attributes;
    attributes.set(p[3], pf::Value(p[4]));
    DADeviceFacts device;
    device.model = p[5];
    device.carrier = p[0];
    std::string text;
    text += DAJsonFormatter::formatHeaderFor(1, 1.4e9, 1.4e9 + 1, p[0], p[1], p[2], p[3], device);
    text += DAJsonFormatter::formatOpenEventOf(p[1], 1.4e9, 3, 12.5);
    text += DAJsonFormatter::formatCloseEventOf(p[1], 1.4e9, 1.4e9 + 60, p[2]);
    std::string event = DAJsonFormatter::formatEventWith(p[0], p[1], 1.4e9, 0.5, p[2], attributes);
    text += event;
    text += DAJsonFormatter::formatCampaignInfo(p[0], p[1], p[2], 1.4e9, device);

    auto eventRecord = pf::Json::parse(event);
    FUZZ_CHECK(eventRecord && eventRecord->isDictionary());
    FUZZ_CHECK(event.back() == '\n' && event.find('\n') == event.size() - 1);
    bool sawId = false;
    for (const auto& [key, value] : *eventRecord->asDictionary())
        if (value.isString() && value.stringValue() == expected[0]) sawId = true;
    FUZZ_CHECK(sawId);
    const pf::Value* attrs = nullptr;
    for (const auto& [key, value] : *eventRecord->asDictionary())
        if (value.isDictionary()) attrs = &value;
    FUZZ_CHECK(attrs && (*attrs)[expected[3]].stringValue() == expected[4]);

    auto lines = portal::StatisticsReceiver::parseLines(text);
    FUZZ_CHECK(lines && lines->size() == 5);

    // The client's way to the receiver, which must read every record back.
    auto zipped = DATracker::gzipDeflateData(pf::Data::fromString(text));
    FUZZ_CHECK(zipped);
    auto body = DATracker::encryptData(*zipped);
    FUZZ_CHECK(body);
    auto outcome = receive(std::string(reinterpret_cast<const char*>(body->bytes()), body->size()));
    FUZZ_CHECK(outcome.code == 200 && outcome.records.size() == 5);

    // The raw input as what a receiver may be sent.
    receive(std::string(s));
    portal::StatisticsReceiver::readActivation(std::string(s), keys());
    portal::StatisticsReceiver::gunzip(s);
    portal::StatisticsReceiver::parseLines(s);
    return 0;
}
