// The account screens for the router (logins, registration, accounts) and the SNS logins made by
// platform name.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerAccountClasses();
