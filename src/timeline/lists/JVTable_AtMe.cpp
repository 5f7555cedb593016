/*
 * Builds the rows of the @-me discussion list, whose data source mixes infos and comments. Any row
 * past the data is the load-more cell. An InfoSummary row uses the info cell and its measured
 * height. Any other row goes to CommentRows as a comment, with the screen controller as its
 * rich-text delegate.
 */
#include "timeline/lists/JVTable_AtMe.h"

#include "model/Comment.h"
#include "model/InfoSummary.h"
#include "timeline/InfoSummaryOriginalInfoView.h"
#include "timeline/lists/NeighbourRows.h"
#include "ui/JVRichViewController.h"

pf::Ref<pf::TableViewCell> JVTable_AtMe::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    if (indexPath.row >= int32_t(dataSource().size())) return loadMoreCell(table);
    const pf::Value& row = dataSource()[size_t(indexPath.row)];
    if (auto info = pf::cast<InfoSummary>(row.asObject())) return infoCell(table, info, indexPath.row);
    auto cell = CommentRows::cellForComment(pf::cast<Comment>(row.asObject()), table);
    auto vc = this->vc();
    // A comment row that does not adopt the contract gets no rich-text delegate, but the
    // controller still gets the navigation controller.
    if (auto comment = std::dynamic_pointer_cast<JVCommentMeTableCellContract>(cell))
        comment->setCommentRichTextDelegate(vc.get());
    if (vc) vc->setRichNC(actionNavigationController());
    return cell;
}

float JVTable_AtMe::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    if (indexPath.row >= int32_t(dataSource().size())) return kLoadMoreHeight;
    const pf::Value& row = dataSource()[size_t(indexPath.row)];
    if (auto info = pf::cast<InfoSummary>(row.asObject())) return InfoSummaryBaseCell::heightForCell(info, kCellWidth);
    return CommentRows::heightForComment(pf::cast<Comment>(row.asObject()));
}
