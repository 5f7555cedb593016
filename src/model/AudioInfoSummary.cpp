/*
 * Reads the common summary fields first, then builds the "audios" entries into AudioItem objects.
 */
#include "model/AudioInfoSummary.h"

#include "model/AudioItem.h"

void AudioInfoSummary::initWithDictionary(const pf::Dictionary& d) {
    InfoSummary::initWithDictionary(d);
    audioItems_ = JVRead::listOrNone<AudioItem>(d, "audios");
}
