/*
 * Hands out the one process-wide screen, built with its defaults on the first call.
 */
#include "pf/ui/Screen.h"

namespace pf {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

}  // namespace pf
