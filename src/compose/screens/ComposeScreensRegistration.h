// The compose screens for the router: the write screen, the @ picker, the special-string filter and
// the photo filter screen; and the maker of the drafts list that other subsystems' pages show.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerComposeScreenClasses();
