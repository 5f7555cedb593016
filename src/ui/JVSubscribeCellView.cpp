#include "ui/JVSubscribeCellView.h"

#include "pf/foundation/ClassRegistry.h"

PF_REGISTER_CLASS(JVSubscribeCellView, pf::TableViewCell);

pf::Ref<JVSubscribeCellView> JVSubscribeCellView::make() {
    return std::dynamic_pointer_cast<JVSubscribeCellView>(pf::ClassRegistry::create(kClassName));
}
