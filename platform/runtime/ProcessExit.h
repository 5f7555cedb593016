// How the process ends while work still runs in the background. When main returns or exit() is
// called, static objects are destroyed while the task engine's thread, the dispatch pool's
// workers and serial queues (the statistics tracker's) may still run and use them. So the end
// stops that work first: every pf::Thread is cancelled and joined, the dispatch pool starts no
// more jobs and waits for those running. Work that does not stop within the grace period is
// left alone, and the process ends at once with its status (stdio flushed) instead of
// destroying what that work still uses.
//
// The test main and the host call stopBackgroundWork() before they return; pf::ProcessExit::exit
// ends the process from anywhere else; a plain std::exit gets the same through a handler put in
// place when the first background thread starts.
#pragma once

namespace pf::ProcessExit {

void stopBackgroundWork(int status = 0, double graceSeconds = 2.0);
[[noreturn]] void exit(int status);

// Called by the runtime when it starts a background thread (puts the exit handler in place).
void backgroundWorkStarted();

}  // namespace pf::ProcessExit
