// Where the composer stand-ins leave what the phone would have sent: one JSON file per mail or
// text message in the "Outbox" folder of the application home (mail-0001.json, sms-0001.json),
// written atomically. The composers report "sent" once the file is written.
#pragma once

#include <string>

#include "pf/foundation/Error.h"
#include "pf/foundation/Value.h"

namespace pf {

class Outbox {
public:
    // <home>/Outbox, created on first use.
    static std::string path();
    // Writes the record as <kind>-NNNN.json; returns the path, empty on failure.
    static std::string write(const std::string& kind, const Dictionary& record, Error* error = nullptr);
};

}  // namespace pf
