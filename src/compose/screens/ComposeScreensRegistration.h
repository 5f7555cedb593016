// The compose screens for the router: the write screen, the @ picker, the special-string filter and
// the photo filter screen.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerComposeScreenClasses();
