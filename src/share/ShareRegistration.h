// The share subsystem's classes by name: the share board and the SNS compose screen for the
// router, and the archived platform user and note credentials.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerShareClasses();
