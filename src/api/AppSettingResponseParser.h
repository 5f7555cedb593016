// The settings kept on the server ("data"/"config") as an AppSetting; the upload quality
// settings stay those of this device.
#pragma once

#include "api/JovaResponseParser.h"

class AppSettingResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
