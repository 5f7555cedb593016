// A JPEG that carries an EXIF orientation, as cameras write a shot they store sideways: the
// encoded bytes with an APP1 segment holding only the orientation tag, inserted right after SOI.
//
//   auto sideways = pftest::withExifOrientation(*image->jpegData(0.9f), 6);   // turn right to show
#pragma once

#include <cstdint>

#include "pf/foundation/Data.h"

namespace pftest {

inline pf::Data withExifOrientation(const pf::Data& jpeg, int orientation) {
    const uint8_t tiff[] = {'M',  'M',  0, 42, 0, 0, 0, 8,                                 // header, IFD0 at 8
                            0,    1,                                                       // one entry
                            0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, uint8_t(orientation), 0, 0,  // Orientation, SHORT
                            0,    0,    0, 0};                                             // no next IFD
    pf::Data app1;
    const uint16_t len = uint16_t(2 + 6 + sizeof tiff);
    const uint8_t head[] = {0xFF, 0xE1, uint8_t(len >> 8), uint8_t(len)};
    app1.append(head, 4);
    app1.append("Exif\0\0", 6);
    app1.append(tiff, sizeof tiff);
    pf::Data out(jpeg.bytes(), 2);
    out.append(app1);
    out.append(jpeg.bytes() + 2, jpeg.size() - 2);
    return out;
}

}  // namespace pftest
