/*
 * Wraps one opencore AMR-NB encoder state; each encodeFrame call turns one 160-sample block into
 * one appended frame.
 */
#include "media/AmrEncoder.h"

#include <opencore-amrnb/interf_enc.h>

#include "pf/foundation/Data.h"

AmrEncoder::AmrEncoder() : state_(Encoder_Interface_init(0)) {}

AmrEncoder::~AmrEncoder() {
    if (state_) Encoder_Interface_exit(state_);
}

int AmrEncoder::encodeFrame(const int16_t* samples, pf::Data& out) {
    unsigned char buffer[320] = {};
    int n = Encoder_Interface_Encode(state_, MR475, samples, buffer, 0);
    if (n > 0) out.append(buffer, size_t(n));
    // On an encoder failure nothing is appended and 0 is returned.
    return n > 0 ? n : 0;
}
