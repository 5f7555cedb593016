/*
 * Reads a game's id, name, number of matches and award, each from the key of its own name.
 */
#include "model/BetGame.h"

void BetGame::initWithDictionary(const pf::Dictionary& d) {
    gameId_ = JVRead::text(d, "gameId");
    name_ = JVRead::text(d, "name");
    count_ = JVRead::int32(d, "count");
    award_ = JVRead::int32(d, "award");
}
