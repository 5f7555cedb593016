/*
 * Checks whether a movie player has decoded far enough for the next clock step.
 */
#include "support/media/MoviePacing.h"

#include <algorithm>

#include "pf/media/MoviePlayerController.h"

namespace pftest {

bool readyForStep(const pf::MoviePlayerController& player, double step) {
    const double wanted = player.currentPlaybackTime() + step + 1e-6;
    const double length = player.duration();
    // Near the end the target is capped at the length minus 0.01.
    return player.playableDuration() >= (length > 0 ? std::min(wanted, length - 0.01) : wanted);
}

}  // namespace pftest
