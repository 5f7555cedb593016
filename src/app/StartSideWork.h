// What a start does beside its first screen: the unread counts, the share accounts' sync and the
// version check all send requests once the sign-in answers, just as the home sends the request
// for its own content. Held until the home has that content, they no longer compete with it for
// the connection, the handshakes and the processor. Main thread only.
#pragma once

#include <functional>

namespace StartSideWork {

// The start begins: work handed to run() waits.
void hold();
// The first screen has its content, or will not ask for any: what waited runs, in order, and
// work handed to run() afterwards runs at once.
void release();
// Runs `work` now, or once released.
void run(std::function<void()> work);

}  // namespace StartSideWork
