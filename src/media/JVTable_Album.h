// The list of picture albums of the album tool: one row per album with its text, hotness,
// number of pictures, relative time and a horizontal strip of thumbnails. A row opens the album
// viewer at its first picture, a thumbnail at that picture, pushed on the list's navigation
// controller. The tool screen fills the rows with GalleryInfoSummary objects.
#pragma once

#include "model/ImageItem.h"
#include "model/JVResponseObject.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/ScrollView.h"
#include "ui/JVCellBase.h"
#include "ui/JVTable_Base.h"

class JVCell_Album : public JVCellBase {
public:
    static constexpr const char* kIdentifier = "JVCell_Album";
    static constexpr float kThumbWidth = 280, kThumbHeight = 145, kThumbStep = 285;

    JVCell_Album();
    void awakeFromNib() override;
    // The strip's thumbnails for the album's pictures (the old ones go).
    void addImgItems(const JVList<ImageItem>& items);
    void thumbClick(pf::Ref<pf::Object> sender);

    const pf::Ref<pf::Label>& labelCount() const { return labelCount_; }
    const pf::Ref<pf::Label>& labelTime() const { return labelTime_; }
    const pf::Ref<pf::Label>& labelHotness() const { return labelHotness_; }
    const pf::Ref<pf::Label>& labelName() const { return labelName_; }
    const pf::Ref<pf::ImageView>& imgViewCount() const { return imgViewCount_; }
    const pf::Ref<pf::ScrollView>& scrollViewAlbum() const { return scrollViewAlbum_; }

private:
    pf::Ref<pf::Label> labelCount_, labelTime_, labelHotness_, labelName_;
    pf::Ref<pf::ImageView> imgViewHotness_, imgViewTime_, imgViewCount_, imgViewBg_;
    pf::Ref<pf::ScrollView> scrollViewAlbum_;
};

class JVTable_Album : public JVTable_Base, public JVTableCellDelegate {
public:
    static constexpr float kRowHeight = 226;

    // A frame of height 0 becomes the screen under the status and navigation bars.
    explicit JVTable_Album(std::optional<pf::Rect> frame = std::nullopt);

    int32_t numberOfRowsInSection(pf::TableView&, int32_t section) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override { return kRowHeight; }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void cellImageViewClicked(JVCellBase& cell, pf::ImageView& imageView) override;

private:
    void openAlbum(int64_t row, int32_t startPage);
};
