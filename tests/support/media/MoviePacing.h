// Moving the manual clock under a movie player without outrunning its decoder: the decoder works
// in real time on its own threads, so a test steps the clock only once what the next step shows
// has been made (or all there is).
//
//   pftest::runUntil([&] { return pftest::readyForStep(*player, 0.1); });
//   clock.advance(0.1);
#pragma once

namespace pf {
class MoviePlayerController;
}

namespace pftest {

// While the length is not known yet, the whole step must be made.
bool readyForStep(const pf::MoviePlayerController& player, double step);

}  // namespace pftest
