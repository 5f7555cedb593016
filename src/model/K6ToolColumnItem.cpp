#include "model/K6ToolColumnItem.h"

PF_REGISTER_CLASS(K6ToolColumnItem, pf::Object);

void K6ToolColumnItem::initWithDictionary(const pf::Dictionary& d) {
    columnId_ = JVRead::text(d, "id");
    imgUrl_ = JVRead::text(d, "imageUrl");
    columnName_ = JVRead::text(d, "name");
    isAllColumn_ = JVRead::boolean(d, "isAll");
}
