// The pictures of an info's gallery: ImageItem objects of "data"/"gallery".
#pragma once

#include "api/JovaResponseParser.h"

class GalleryInfoResponseParse : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
