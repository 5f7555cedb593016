// The application shell's screens (loading, cover, guides, home, settings and their pages, the
// not-available page) for the router, with the account screens and the tools they open.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerAppScreenClasses();
