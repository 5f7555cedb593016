// One attachment handed to the send task: a picture, video or audio file.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Object.h"
#include "model/ImageModel.h"
#include "model/JVProperty.h"

class UploadDataModel : public pf::Object {
public:
    enum Type : int32_t { kPicture = 1, kVideo = 2, kAudio = 3 };

    JV_PROPERTY(int32_t, type, setType)
    JV_PROPERTY(std::string, filePath, setFilePath)
    JV_PROPERTY(std::string, ext, setExt)       // set by the send task
    JV_PROPERTY(double, duration, setDuration)  // seconds
    JV_PROPERTY(pf::Ref<ImageModel>, imgModel, setImgModel)
};
