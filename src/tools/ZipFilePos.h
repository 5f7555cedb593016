// Where one entry of a zip archive stands, as the unzip library records it: the offset of its
// record in the central directory and its index. Going back to it needs no scan of the archive.
#pragma once

#include <cstdint>

#include "pf/foundation/Object.h"

class ZipFilePos : public pf::Object {
public:
    ZipFilePos() = default;
    ZipFilePos(uint32_t posInZipDirectory, uint32_t numOfFile)
        : pos_in_zip_directory(posInZipDirectory), num_of_file(numOfFile) {}

    uint32_t pos_in_zip_directory = 0;
    uint32_t num_of_file = 0;
};
