/*
 * Builds the picture album list: a table whose rows are GalleryInfoSummary objects, each shown in
 * a JVCell_Album. The cell lays out its name, hotness, time and count line, plus a scroll strip of
 * thumbnails. Each thumbnail has a clear button on top with the same tag, its index. A thumbnail
 * tap goes through the cell's delegate, the table, to openAlbum with that index as the start page.
 * A row tap opens the album at page 0, pushed on the table's navigation controller.
 */
#include "media/JVTable_Album.h"

#include "media/JVAlbumViewController.h"
#include "model/GalleryInfoSummary.h"
#include "pf/ui/Button.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/JVUI.h"
#include "ui/StringAdditions.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/RemoteImage.h"

// ---- JVCell_Album -------------------------------------------------------------------------------

JVCell_Album::JVCell_Album() : JVCellBase(Style::Default, kIdentifier) {
    // The layout file: background, name, the strip, then the hotness, time and count line.
    const float W = pf::Screen::main().bounds().size.width;
    // The cell's frame spans the screen width, so the right-hand count parts are placed relative
    // to W.
    setFrame({0, 0, W, JVTable_Album::kRowHeight});
    auto content = contentView();
    imgViewBg_ = pf::make<pf::ImageView>(pf::Rect(5, 5, W - 10, JVTable_Album::kRowHeight - 10));
    content->addSubview(imgViewBg_);
    labelName_ = JVAlbumIntroView::themedLabel("kTimelineAuthorColor", "kTimelineAuthorSize");
    labelName_->setFrame({15, 12, W - 30, 22});
    content->addSubview(labelName_);
    scrollViewAlbum_ = pf::make<pf::ScrollView>(pf::Rect(5, 42, W - 10, kThumbHeight));
    scrollViewAlbum_->setShowsHorizontalScrollIndicator(false);
    content->addSubview(scrollViewAlbum_);
    const float y = 42 + kThumbHeight + 12;
    imgViewHotness_ = pf::make<pf::ImageView>(pf::Rect(15, y + 4, 19, 10));
    labelHotness_ = JVAlbumIntroView::themedLabel("kTimelineCommentColor", "kTimelineCommentSize");
    labelHotness_->setFrame({38, y, 60, 18});
    imgViewTime_ = pf::make<pf::ImageView>(pf::Rect(100, y + 3, 12, 12));
    labelTime_ = JVAlbumIntroView::themedLabel("kTimelineCommentColor", "kTimelineCommentSize");
    labelTime_->setFrame({116, y, 100, 18});
    imgViewCount_ = pf::make<pf::ImageView>(pf::Rect(W - 60, y + 4, 14, 11));
    labelCount_ = JVAlbumIntroView::themedLabel("kTimelineCommentColor", "kTimelineCommentSize");
    labelCount_->setFrame({W - 40, y, 30, 18});
    for (const auto& v : std::vector<pf::Ref<pf::View>>{imgViewHotness_, labelHotness_, imgViewTime_, labelTime_,
                                                        imgViewCount_, labelCount_})
        content->addSubview(v);
    // The themed images are applied here, since the cell is built in code.
    awakeFromNib();
}

// Sets the icons, the clear strip background and the stretchable row background with 5-point caps.
void JVCell_Album::awakeFromNib() {
    JVCellBase::awakeFromNib();
    imgViewHotness_->setImage(CustomDir::imageWithFileName("Picbook_icon_hot"));
    imgViewTime_->setImage(CustomDir::imageWithFileName("home_iconClock"));
    imgViewCount_->setImage(CustomDir::imageWithFileName("Picbook_icon_pic"));
    scrollViewAlbum_->setBackgroundColor(pf::Color::clear());
    imgViewBg_->setImage(CustomDir::imageWithFileName("home_list_bg", pf::EdgeInsets{5, 5, 5, 5}));
}

void JVCell_Album::addImgItems(const JVList<ImageItem>& items) {
    // Old thumbnails stop their pending downloads before removal, so a reused cell does not get a
    // late image from its previous album.
    for (const auto& v : std::vector<pf::Ref<pf::View>>(scrollViewAlbum_->subviews())) {
        if (auto old = pf::cast<pf::ImageView>(v)) RemoteImage::cancelCurrentImageLoad(old);
        v->removeFromSuperview();
    }
    const size_t n = items ? items->size() : 0;
    auto me = self<JVCell_Album>();
    for (size_t i = 0; i < n; ++i) {
        // Thumbnails are 280 wide and start every 285 points from x = 10, leaving a 5-point gap.
        // The second one, for example, spans 295 to 575.
        const pf::Rect r(10 + kThumbStep * float(i), 0, kThumbWidth, kThumbHeight);
        auto thumb = pf::make<pf::ImageView>(r);
        thumb->setContentMode(pf::ContentMode::ScaleAspectFill);
        thumb->setClipsToBounds(true);
        thumb->setUserInteractionEnabled(true);
        // The thumbnail and its button share the index as tag, which thumbClick uses to match them
        // and which becomes the start page.
        thumb->setTag(int64_t(i));
        scrollViewAlbum_->addSubview(thumb);
        const std::string url = (*items)[i] ? (*items)[i]->url() : "";
        // An item with no URL, or a null item, shows only the default placeholder image.
        RemoteImage::setImageWithURL(thumb, url.empty() ? std::nullopt : std::optional<pf::Url>(pf::Url(url)),
                                     JVUI::defaultImageOfSize({kThumbWidth, kThumbHeight}));
        // A clear button of the same frame is added above the thumbnail to receive the tap.
        auto button = pf::make<pf::Button>(r);
        button->setTag(int64_t(i));
        button->setBackgroundColor(pf::Color::clear());
        button->addTarget(pf::Action(me, &JVCell_Album::thumbClick), pf::Control::TouchUpInside);
        scrollViewAlbum_->addSubview(button);
    }
    // The content width is 285·n + 15, so two thumbnails give 585, which is 10 points past the
    // last one's right edge at 575. An empty album gives 0.
    scrollViewAlbum_->setContentSize({n ? kThumbStep * float(n) + 15 : 0, kThumbHeight});
}

void JVCell_Album::thumbClick(pf::Ref<pf::Object> sender) {
    auto button = pf::cast<pf::Button>(sender);
    auto d = delegate();
    if (!button || !d) return;
    for (const auto& v : scrollViewAlbum_->subviews())
        if (auto image = pf::cast<pf::ImageView>(v); image && image->tag() == button->tag()) {
            d->cellImageViewClicked(*this, *image);
            return;
        }
}

// ---- JVTable_Album ------------------------------------------------------------------------------

JVTable_Album::JVTable_Album(std::optional<pf::Rect> frame)
    : JVTable_Base(frame && frame->size.height != 0
                       ? frame
                       : std::optional<pf::Rect>(pf::Rect(0, 0, pf::Screen::main().bounds().size.width,
                                                          pf::Screen::main().bounds().size.height - 20 - 44))) {}

// One row per entry in the data source; entries that are not albums still take a row.
int32_t JVTable_Album::numberOfRowsInSection(pf::TableView&, int32_t) { return int32_t(dataSource().size()); }

pf::Ref<pf::TableViewCell> JVTable_Album::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    auto cell = pf::cast<JVCell_Album>(table.dequeueReusableCell(JVCell_Album::kIdentifier));
    if (!cell) {
        cell = pf::make<JVCell_Album>();
        // The delegate is set only on a newly made cell; a dequeued cell already has it.
        cell->setDelegate(std::static_pointer_cast<JVTableCellDelegate>(self<JVTable_Album>()));
    }
    auto album = dataSource()[size_t(indexPath.row)].as<GalleryInfoSummary>();
    // A non-album entry returns the reused cell unchanged, so it can still show an earlier album's
    // content.
    if (!album) return cell;
    cell->labelName()->setText(album->text());
    // Hotness is the sum of the comment, praise and forward counts: 3, 10 and 2 give "15".
    cell->labelHotness()->setText(std::to_string(album->commentCount() + album->praiseCount() + album->forwardCount()));
    const size_t n = album->imageItems() ? album->imageItems()->size() : 0;
    auto count = cell->labelCount();
    count->setText(std::to_string(n));
    count->sizeToFit();
    const float W = pf::Screen::main().bounds().size.width;
    pf::Rect cf = count->frame();
    // The count is right-aligned 10 points from the screen edge, and its icon sits 3 points to its
    // left. With W = 320, a 14-wide count goes to x = 296 and a 14-wide icon to x = 279.
    count->setFrame({W - 10 - cf.size.width, cf.origin.y, cf.size.width, cf.size.height});
    pf::Rect icon = cell->imgViewCount()->frame();
    cell->imgViewCount()->setFrame(
        {count->frame().origin.x - 3 - icon.size.width, icon.origin.y, icon.size.width, icon.size.height});
    cell->labelTime()->setText(Additions::formatedDateString(album->time()));
    cell->addImgItems(album->imageItems());
    return cell;
}

void JVTable_Album::openAlbum(int64_t row, int32_t startPage) {
    // Rows outside the data source, and entries that are not albums, open nothing.
    if (row < 0 || row >= int64_t(dataSource().size())) return;
    auto album = dataSource()[size_t(row)].as<GalleryInfoSummary>();
    // Nothing opens without a navigation controller.
    auto nav = pf::cast<pf::NavigationController>(navC().lock());
    if (!album || !nav) return;
    auto viewer = pf::make<JVAlbumViewController>();
    viewer->setInfo(album);
    viewer->setStartPageIndex(startPage);
    nav->pushViewController(viewer, true);
}

void JVTable_Album::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    openAlbum(indexPath.row, 0);
}

void JVTable_Album::cellImageViewClicked(JVCellBase& cell, pf::ImageView& imageView) {
    auto path = tableView()->indexPathForCell(cell);
    // The thumbnail's tag is its index, so the viewer starts at the tapped picture. A cell no
    // longer in the table opens nothing.
    if (path) openAlbum(path->row, int32_t(imageView.tag()));
}
