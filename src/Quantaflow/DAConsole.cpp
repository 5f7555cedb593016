/*
 * Builds one diagnostic line and writes it to ZVConsole, keeping only the source file's base name.
 */
#include "Quantaflow/DAConsole.h"

#include <cstring>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "pf/foundation/Text.h"

void DAConsole::log(const char* file, int line, const char* function, const std::string& text) {
    // Only '/' is searched: "src/Quantaflow/DADatabase.cpp" prints as "DADatabase.cpp", and a name
    // with no slash prints whole.
    const char* slash = std::strrchr(file, '/');
    const char* name = slash ? slash + 1 : file;
    ZVConsole::write(pf::format("(quantaflow) %s [L%d] %s %s", name, line, function, text.c_str()));
}
