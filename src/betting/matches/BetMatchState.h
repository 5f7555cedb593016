// The words a match's state shows in its list cell and on its detail page; an open match names
// its deadline in the caller's date format.
#pragma once

#include <string>

class BetMatch;

std::string betMatchStateText(const BetMatch& match, const char* deadlineFormat);
