/*
 * Makes the cell by its registered name; any other created type casts to null.
 */
#include "ui/JVSubscribeCellView.h"

#include "pf/foundation/ClassRegistry.h"

pf::Ref<JVSubscribeCellView> JVSubscribeCellView::make() {
    return std::dynamic_pointer_cast<JVSubscribeCellView>(pf::ClassRegistry::create(kClassName));
}
