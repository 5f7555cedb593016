// The application shell's reply parsers (feedback and its attachments), with the UI kit's classes.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerAppCoreClasses();
