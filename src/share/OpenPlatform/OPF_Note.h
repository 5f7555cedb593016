// A note to post to a note platform.
#pragma once

#include <string>

#include "pf/foundation/Data.h"
#include "pf/foundation/Object.h"

class OPF_Note : public pf::Object {
public:
    std::string title;
    std::string group;  // notebook
    std::string author;
    std::string source;
    std::string content;
    pf::Data attachFileData;
};
