// The tool grid of the home screen, the tool screens and native tools for the router, and the
// opener of tool links in rich text.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerToolsClasses();
