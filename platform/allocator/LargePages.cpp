// Programs ask the allocator for 2 MB pages (transparent huge pages, where the kernel grants them
// on request). Each first touch of a 4 KB page is a fault, and under a hypervisor a costly one: a
// start touches tens of megabytes of fresh heap for decoded pictures and drawing surfaces, and with
// 2 MB pages that is a few dozen faults instead of thousands.
//
// The allocator reads this option once, when it initialises, which is before any constructor of
// the program runs; so it is set from the executable's pre-initialisation array, which the dynamic
// linker calls before every library's initialiser. Setting it allocates nothing.
#include <mimalloc.h>

namespace {

void preferLargePages(int, char**, char**) { mi_option_enable(mi_option_large_os_pages); }

[[gnu::section(".preinit_array"), gnu::used]] void (*preferLargePagesEntry)(int, char**, char**) = preferLargePages;

}  // namespace
