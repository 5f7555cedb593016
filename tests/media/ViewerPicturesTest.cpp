// The picture viewers decode a downloaded picture on the pictures' decoding queue, not on the main
// thread: with that queue held busy, each viewer's download finishes and the viewer keeps showing
// what it shows while it waits (spinner, placeholder) until the queue is free. A viewer closed or
// given another picture before its picture is decoded is left alone, and one let go is not kept
// alive by the decode.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "media/JVAlbumViewController.h"
#include "media/JVInfoGalleryImageView.h"
#include "media/ZVGalleryPhotoView.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/RunLoop.h"
#include "support/screens/DecodingGate.h"
#include "support/screens/ScreenTest.h"
#include "ui/JVFullscreenImageViewer.h"

namespace {

// One viewer, seen from outside.
struct Viewer {
    const char* name;
    std::function<pf::Ref<pf::View>(const std::string& url)> open;  // made, its picture asked for
    std::function<bool(const pf::Ref<pf::View>&)> downloaded;       // the transfer is over
    std::function<bool(const pf::Ref<pf::View>&)> waits;            // what it shows until the picture
    std::function<bool(const pf::Ref<pf::View>&)> shows;            // the picture
    std::function<void(const pf::Ref<pf::View>&)> close;            // closed, or given no picture
};

template <class T>
pf::Ref<T> as(const pf::Ref<pf::View>& v) {
    return std::static_pointer_cast<T>(v);
}

const Viewer kViewers[] = {
    {"JVFullscreenImageViewer",
     [](const std::string& url) -> pf::Ref<pf::View> {
         auto viewer = JVFullscreenImageViewer::loadFromNib();
         viewer->setPreviewImageUrl(url);
         viewer->show();
         return viewer;
     },
     [](const pf::Ref<pf::View>& v) { return !as<JVFullscreenImageViewer>(v)->downloadTask(); },
     [](const pf::Ref<pf::View>& v) {
         auto viewer = as<JVFullscreenImageViewer>(v);
         return viewer->indicator()->isAnimating() && viewer->failedImageView()->isHidden();
     },
     [](const pf::Ref<pf::View>& v) { return bool(as<JVFullscreenImageViewer>(v)->imageView()->image()); },
     [](const pf::Ref<pf::View>& v) { as<JVFullscreenImageViewer>(v)->hide(); }},
    {"ZVGalleryPhotoView",
     [](const std::string& url) -> pf::Ref<pf::View> {
         auto page = pf::make<ZVGalleryPhotoView>(pf::Rect(0, 0, 320, 568));
         page->setImageURL(url);
         return page;
     },
     [](const pf::Ref<pf::View>& v) { return !as<ZVGalleryPhotoView>(v)->download(); },
     [](const pf::Ref<pf::View>& v) {
         auto page = as<ZVGalleryPhotoView>(v);
         return page->indicatorView()->isAnimating() && page->failedImageView()->isHidden();
     },
     [](const pf::Ref<pf::View>& v) { return bool(as<ZVGalleryPhotoView>(v)->imageView()->image()); },
     [](const pf::Ref<pf::View>& v) { as<ZVGalleryPhotoView>(v)->setImageURL(""); }},
    {"JVInfoGalleryImageView",
     [](const std::string& url) -> pf::Ref<pf::View> {
         auto tile = JVInfoGalleryImageView::loadFromNib();
         tile->setImageURL(url);
         return tile;
     },
     [](const pf::Ref<pf::View>& v) { return !as<JVInfoGalleryImageView>(v)->download(); },
     [](const pf::Ref<pf::View>& v) {
         auto tile = as<JVInfoGalleryImageView>(v);
         return tile->isLoading() && tile->indicatorView()->isAnimating() && tile->bgImageView()->isHidden();
     },
     [](const pf::Ref<pf::View>& v) { return bool(as<JVInfoGalleryImageView>(v)->imageView()->image()); },
     [](const pf::Ref<pf::View>& v) { as<JVInfoGalleryImageView>(v)->setImageURL(""); }},
    {"AlbumImageView",
     [](const std::string& url) -> pf::Ref<pf::View> {
         auto page = pf::make<AlbumImageView>(pf::Rect(0, 0, 320, 568));
         page->loadImageWithUrl(url);
         return page;
     },
     [](const pf::Ref<pf::View>& v) { return !as<AlbumImageView>(v)->load(); },
     [](const pf::Ref<pf::View>& v) {
         auto page = as<AlbumImageView>(v);
         return page->imgView()->image() && !page->loadingFinish();  // the placeholder
     },
     [](const pf::Ref<pf::View>& v) { return bool(as<AlbumImageView>(v)->image()); },
     [](const pf::Ref<pf::View>& v) { as<AlbumImageView>(v)->loadImageWithUrl(""); }},
};

class ViewerPictures : public pftest::ScreenTest {
protected:
    ViewerPictures() : ScreenTest(pftest::ScreenServer::Scripted) {}
    void SetUp() override {
        ScreenTest::SetUp();
        server().respond("/photo.png", {.body = pf::Image::filled({300, 200}, 1, 200, 120, 40)->pngData()->toString(),
                                        .contentType = "image/png"});
    }
    // Each viewer asks for a picture of its own address, so none finds another's in a cache.
    std::string pictureFor(const Viewer& viewer, int n) {
        return server().url("/photo.png?for=" + std::string(viewer.name) + std::to_string(n));
    }
    // Real time for the transfer; the decoding queue may be held, so idle is never reached.
    static bool waitFor(const std::function<bool()>& done) { return pf::RunLoop::main().runUntil(done, 10.0); }
};

TEST_F(ViewerPictures, TheMainThreadGoesOnWhileThePictureDecodes) {
    for (const auto& c : kViewers) {
        SCOPED_TRACE(c.name);
        pftest::DecodingGate gate;
        auto viewer = c.open(pictureFor(c, 0));
        ASSERT_TRUE(waitFor([&] { return c.downloaded(viewer); }));
        while (pf::RunLoop::main().runPending()) {
        }
        EXPECT_FALSE(c.shows(viewer)) << "decoded before the decoding queue was free";
        EXPECT_TRUE(c.waits(viewer));

        gate.release();
        EXPECT_TRUE(waitFor([&] { return c.shows(viewer); }));
        c.close(viewer);
        ASSERT_TRUE(runUntilIdle());
    }
}

TEST_F(ViewerPictures, AViewerClosedBeforeItsPictureIsDecodedIsLeftAlone) {
    for (const auto& c : kViewers) {
        SCOPED_TRACE(c.name);
        pftest::DecodingGate gate;
        auto closed = c.open(pictureFor(c, 1));
        auto dropped = c.open(pictureFor(c, 2));
        ASSERT_TRUE(waitFor([&] { return c.downloaded(closed) && c.downloaded(dropped); }));

        c.close(closed);
        c.close(dropped);
        ui().advance(JVFullscreenImageViewer::kFadeDuration + 0.05);  // a closing viewer fades out
        pf::Weak<pf::View> gone = dropped;
        dropped = nullptr;
        EXPECT_TRUE(gone.expired()) << "the decode keeps the viewer alive";

        gate.release();
        ASSERT_TRUE(runUntilIdle());
        ui().advance(0.5);
        EXPECT_FALSE(c.shows(closed)) << "the picture landed in a closed viewer";
    }
}

}  // namespace
