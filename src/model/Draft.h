// A post being written: its text, attachments and the info it answers. The compose subsystem's
// draft manager keeps it on disk; this is the in-memory form.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Data.h"
#include "pf/foundation/Object.h"
#include "model/ImageModel.h"
#include "model/InfoSummary.h"
#include "model/JVProperty.h"

class Draft : public pf::Object {
public:
    // What the draft posts, as the send queue reads `type`; any other value is a discussion.
    enum Type : int32_t { kRepost = 1, kComment = 2 };

    JV_PROPERTY(std::string, draftId, setDraftId)  // also its folder name
    JV_PROPERTY(int32_t, type, setType)
    JV_PROPERTY(std::string, originalArticleId, setOriginalArticleId)
    JV_PROPERTY(pf::Data, originalData, setOriginalData)  // JSON of the answered info
    JV_PROPERTY(std::string, text, setText)
    JV_PROPERTY(std::string, summaryText, setSummaryText)
    JV_PROPERTY(std::string, oldText, setOldText)
    JV_PROPERTY(double, duration, setDuration)  // seconds of the voice clip
    JV_PROPERTY(std::string, audioFilePath, setAudioFilePath)
    JV_PROPERTY(std::string, saveReason, setSaveReason)
    JV_PROPERTY(bool, flag, setFlag)
    JV_PROPERTY(pf::Ref<ImageModel>, aImageModel, setAImageModel)
    JV_PROPERTY(pf::Ref<InfoSummary>, orignialInfo, setOrignialInfo)
    JV_PROPERTY(std::string, topicName, setTopicName)
    JV_PROPERTY(double, saveTime, setSaveTime)  // seconds since 1970
};
