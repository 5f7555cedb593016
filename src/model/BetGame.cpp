#include "model/BetGame.h"

PF_REGISTER_CLASS(BetGame, pf::Object);

void BetGame::initWithDictionary(const pf::Dictionary& d) {
    gameId_ = JVRead::text(d, "gameId");
    name_ = JVRead::text(d, "name");
    count_ = JVRead::int32(d, "count");
    award_ = JVRead::int32(d, "award");
}
