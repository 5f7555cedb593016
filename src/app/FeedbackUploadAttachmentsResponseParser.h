// The feedback service's answer to an attachment upload: GB 18030 text holding a JSON object
// whose "fileId" names the stored file. Success data is that id.
#pragma once

#include "api/JovaResponseParser.h"

class FeedbackUploadAttachmentsResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
