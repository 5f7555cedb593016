// One picture tile of the detail screen's gallery strip: downloads its picture into the image
// cache folder, shows it aspect-fit with a spinner while loading and a failure picture when the
// download fails, and a shadow frame drawn tightly around the picture once it shows.
//
//   auto tile = JVInfoGalleryImageView::loadFromNib();
//   tile->setImageURL(Escaped::imageURLWithUnescapedString(item->url(), {320, 0})->absoluteString());
#pragma once

#include <string>

#include "ZVKits/ZVHTTPEngine/ZVHTTPDownload.h"
#include "pf/runtime/Action.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/ImageView.h"

class JVInfoGalleryImageView : public pf::View, public ZVHTTPDownloadDelegate {
public:
    static constexpr float kShadowMargin = 5;

    // The tile as its layout file makes it (awakeFromNib run): 320 x 200.
    static pf::Ref<JVInfoGalleryImageView> loadFromNib();
    explicit JVInfoGalleryImageView(const pf::Rect& frame);
    ~JVInfoGalleryImageView() override;

    void awakeFromNib();
    void setImageURL(const std::string& url);
    const std::string& imageURL() const { return imageURL_; }
    // The picture's drawn rectangle grown by 5 points; empty without a picture.
    pf::Rect bgFrame() const;

    const pf::Ref<pf::ImageView>& bgImageView() const { return bgImageView_; }
    const pf::Ref<pf::ImageView>& imageView() const { return imageView_; }
    const pf::Ref<pf::ImageView>& failedImageView() const { return failedImageView_; }
    const pf::Ref<pf::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
    const pf::Ref<ZVHTTPDownload>& download() const { return download_; }
    // Downloading or decoding: the picture is on its way.
    bool isLoading() const { return download_ || !decoding_.isNull(); }
    const pf::Ref<pf::Image>& image() const { return image_; }

    void downloadDidFinish(ZVHTTPDownload& download, const std::string& filePath) override;
    void downloadDidFail(ZVHTTPDownload& download, const pf::Error& error) override;
    // The downloaded picture, decoded off the main thread; null when the file held none.
    void onImageDecoded(pf::Ref<pf::Image> image);

private:
    void cancelDownload();

    pf::Ref<pf::Image> image_;
    std::string imageURL_;
    pf::Ref<pf::ImageView> bgImageView_;
    pf::Ref<pf::ImageView> imageView_;
    pf::Ref<pf::ImageView> failedImageView_;
    pf::Ref<ZVHTTPDownload> download_;
    pf::Action decoding_;  // detached when the tile is given another address or goes away
    pf::Ref<pf::ActivityIndicatorView> indicatorView_;
};
