/*
 * Reads the block's common fields, then the "guessSet" matches through listOrEmpty.
 */
#include "model/BetsInfoBlock.h"

#include "model/InfoBetMatch.h"

void BetsInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    betMatches_ = JVRead::listOrEmpty<InfoBetMatch>(d, "guessSet");
}
