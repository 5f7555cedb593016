// The media screens for the router (the player and the gallery) and the play bar.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerMediaClasses();
