// Every class of the application that is made or looked up by name, registered by calling each
// module's registration function: the composition root's first step, so a module left out of the
// program is a link error here rather than a "not available yet" page at run time. Calling it
// again does nothing.
#pragma once

void registerApplicationClasses();

// Starts the same on a thread of its own, for a program to call before its host starts up, which
// then overlaps it; registerApplicationClasses() afterwards waits for that work to finish.
void registerApplicationClassesInBackground();
