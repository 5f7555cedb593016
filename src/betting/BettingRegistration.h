// The betting screens for the router, the selection views made by name and the bets block cell of
// info pages.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerBettingClasses();
