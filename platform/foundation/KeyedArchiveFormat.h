// The layout of keyed archives, shared by KeyedArchiver and KeyedUnarchiver. Archives are stored
// on disk, so the layout only ever grows by new versions; readers refuse versions they do not
// know.
//
//   archive  := "PFKA" version:u8 node crc32:u32       crc32 (IEEE) of every byte before it
//   node     := tag:u8 payload
//     Null, False, True                                 no payload
//     Int32 i32 | Int64 i64 | Double f64 | Date f64     (seconds since 1970)
//     String len:u32 bytes | Data len:u32 bytes
//     Array count:u32 node*
//     Dictionary count:u32 (key node)*
//     Object name:key count:u32 (key node)*           a Coding object and its encoded fields
//     ObjectRef index:u32                              the index-th Object node met so far,
//                                                      whose fields have all been read (no cycles)
//   key      := len:u32 bytes (UTF-8)
//
// Integers and floating point numbers are little endian. Nesting of arrays, dictionaries and
// objects is limited to kMaxDepth on both sides.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pf::keyedarchive {

constexpr char kMagic[4] = {'P', 'F', 'K', 'A'};
constexpr uint8_t kVersion = 1;
constexpr size_t kHeaderSize = 5;
constexpr size_t kTrailerSize = 4;
constexpr int kMaxDepth = 256;

enum Tag : uint8_t {
    kNull = 0,
    kFalse = 1,
    kTrue = 2,
    kInt32 = 3,
    kInt64 = 4,
    kDouble = 5,
    kString = 6,
    kData = 7,
    kDate = 8,
    kArray = 9,
    kDictionary = 10,
    kObject = 11,
    kObjectRef = 12,
};

uint32_t checksum(const uint8_t* bytes, size_t length);

}  // namespace pf::keyedarchive
