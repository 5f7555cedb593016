// The signer's own base64 encoder: RFC 4648 alphabet with "=" padding and a CR LF after every
// 72 output characters (also after the last line when the text is a whole multiple of 72).
#pragma once

#include <cstddef>
#include <cstdint>

// Characters the encoding of `inputLength` bytes needs, line breaks included.
size_t OAuthBase64EncodedLength(size_t inputLength);
// 1 and *capacity set to the characters written; 0 and nothing written when *capacity is too
// small. No terminating NUL.
int OAuthBase64Encode(const uint8_t* input, size_t inputLength, char* output, size_t* capacity);
