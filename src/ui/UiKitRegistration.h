// The UI kit's classes made by name (the base content screen, the subscribe row and play bar
// bases), with the API layer's.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerUiKitClasses();
