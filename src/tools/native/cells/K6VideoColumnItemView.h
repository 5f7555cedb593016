// One tab of the video list's column bar: the column's icon over its name. The selected tab shows
// its icon as it is and its name in the active colour; the others show the icon faded through the
// blend picture. The icon comes through the image loader and is set on the main thread; the
// default shows until then, and for good when it cannot be fetched.
#pragma once

#include <string>

#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"
#include "ui/WebImageManager.h"

class K6VideoColumnItemView : public pf::View, public WebImageManagerDelegate {
public:
    static pf::Ref<K6VideoColumnItemView> initWithName(const std::string& name, float w, float h);
    explicit K6VideoColumnItemView(const pf::Rect& frame) : pf::View(frame) {}

    void setSelected(bool selected);
    bool selected() const { return selected_; }
    // Shows the default at once; with a URL the picture replaces it when it arrives.
    void setIconImgUrl(const std::string& url, pf::Ref<const pf::Image> defaultImage);

    const pf::Ref<pf::Label>& labelName() const { return labelName_; }
    const pf::Ref<pf::ImageView>& imgViewIcon() const { return imgViewIcon_; }
    const pf::Ref<const pf::Image>& image() const { return image_; }
    const std::string& imgUrl() const { return imgUrl_; }
    // The icon drawn with the blend picture over it in destination-in mode.
    static pf::Ref<pf::Image> blended(const pf::Ref<const pf::Image>& icon, const pf::Ref<const pf::Image>& blend);

    void webImageManagerDidFinishWithImage(WebImageManager& manager, const pf::Ref<pf::Image>& image,
                                           const pf::Dictionary& userInfo) override;

private:
    pf::Ref<pf::Label> labelName_;
    pf::Ref<pf::ImageView> imgViewIcon_;
    pf::Ref<const pf::Image> image_;
    pf::Ref<const pf::Image> defaultImage_;
    std::string imgUrl_;
    bool selected_ = false;
};
