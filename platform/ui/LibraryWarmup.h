// The libraries the first screens use set themselves up on first use: fontconfig reads its font
// list, the main thread's text engine loads the system font, librsvg starts its runtime, OpenSSL
// loads its providers.
// A program calls this as early as it can; a pool worker does those first uses while the main
// thread goes on with its own start, which then finds them done.
#pragma once

namespace pf {

void prepareLibrariesInBackground();

}  // namespace pf
