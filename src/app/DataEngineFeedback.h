// The request hub's feedback operations, which live with the application shell because they
// start its FeedbackTask: application feedback (with the zipped log folder) and feedback on
// one info. Both go out under the product "Jova"; each returns the started task's handle.
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/runtime/Action.h"

class ZVTaskFacade;

namespace DataEngineFeedback {

// Product id 23001, feedback id 29005; "log.zip" in the temporary folder as the attachment
// when the log folder could be zipped.
pf::Ref<ZVTaskFacade> feedbackWithUserSuggest(const std::string& suggest, const std::optional<std::string>& contact,
                                              pf::Action observer, pf::Value context);
// Product id 23001, feedback id 32003; no attachment, an empty contact.
pf::Ref<ZVTaskFacade> feedbackInfoWithUserSuggest(const std::string& suggest, const std::string& content,
                                                  pf::Action observer, pf::Value context);
// The device family name followed directly by the bundle version; "" without a family list.
std::string getFeedbackTitlePrefixString();

}  // namespace DataEngineFeedback
