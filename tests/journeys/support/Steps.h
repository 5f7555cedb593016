// Steps that several journeys take on their way to what they are about: passing the first
// start's guides, finding a tool's icon on the home grid.
#pragma once

#include "journeys/support/Journey.h"
#include "pf/ui/View.h"

namespace journey {

// From the first start's loading screen to the home: the guides swiped through and tapped away.
// Takes the pictures of the guides and of the home.
void passFirstStart(Journey& j);
// The icon of the home grid's tool at `index` (grid order).
pf::Ref<pf::View> toolIcon(Journey& j, size_t index);

}  // namespace journey
