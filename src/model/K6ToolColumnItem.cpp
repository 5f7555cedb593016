/*
 * Fills a tool column from a dictionary; the id and name come from "id" and "name".
 */
#include "model/K6ToolColumnItem.h"

void K6ToolColumnItem::initWithDictionary(const pf::Dictionary& d) {
    columnId_ = JVRead::text(d, "id");
    imgUrl_ = JVRead::text(d, "imageUrl");
    columnName_ = JVRead::text(d, "name");
    isAllColumn_ = JVRead::boolean(d, "isAll");
}
