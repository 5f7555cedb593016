// The gallery of an info's pictures as the gallery screen reads it: each picture's address made a
// URL (for the picture and its thumbnail alike), its title and description, nothing past the
// end; the pictures of a gallery reply, where the gallery starts, and the saved pictures heard.
#include <gtest/gtest.h>

#include "pf/ui/ViewController.h"
#include "ui/Escaped.h"
#include "ui/ImageItemGallery.h"

namespace {

// Builds a picture with the address, title and description that the gallery reads back.
pf::Ref<ImageItem> picture(const std::string& url, const std::string& title, const std::string& desc) {
    auto item = pf::make<ImageItem>();
    item->setUrl(url);
    item->setTitle(title);
    item->setDesc(desc);
    return item;
}

}  // namespace

TEST(ImageItemGallery, AnswersTheGalleryScreenByIndex) {
    std::vector<std::string> saved;
    // The callback records each address that galleryUrlDidDownload passes on, in order.
    auto gallery = pf::make<ImageItemGallery>(
        std::vector<pf::Ref<ImageItem>>{picture("https://127.0.0.1/p/外景 1.jpg", "外景 1", "第一张"),
                                        picture("https://127.0.0.1/p/b.jpg", "", "")},
        [&](const std::string& url) { saved.push_back(url); });
    // A bare screen is enough, because the answers below depend only on the index.
    pf::ViewController screen;
    // The expected address goes through the same escaping, so the Chinese text and the space come
    // out percent-encoded.
    const std::string first = Escaped::URLWithUnescapedString("https://127.0.0.1/p/外景 1.jpg")->absoluteString();
    ASSERT_NE(first, "https://127.0.0.1/p/外景 1.jpg");  // the address is escaped
    // Index 2 is past the end. It gives an empty address and no title or caption, whereas an empty
    // title at index 1 stays an empty string.
    const struct {
        uint32_t index;
        std::string url;
        std::optional<std::string> title, caption;
    } cases[] = {
        {0, first, "外景 1", "第一张"},
        {1, "https://127.0.0.1/p/b.jpg", "", ""},
        {2, "", std::nullopt, std::nullopt},
    };
    EXPECT_EQ(gallery->numberOfPhotosInGallery(screen), 2u);
    for (const auto& c : cases) {
        EXPECT_EQ(gallery->galleryUrlForPhotoAtIndex(screen, c.index), c.url) << c.index;
        EXPECT_EQ(gallery->galleryUrlForThumbnailAtIndex(screen, c.index), c.url) << c.index;
        EXPECT_EQ(gallery->galleryTitleForPhotoAtIndex(screen, c.index), c.title) << c.index;
        EXPECT_EQ(gallery->galleryCaptionForPhotoAtIndex(screen, c.index), c.caption) << c.index;
    }
    gallery->galleryUrlDidDownload(screen, "file:///tmp/saved.jpg");
    EXPECT_EQ(saved, (std::vector<std::string>{"file:///tmp/saved.jpg"}));
    // The start index becomes currentIndex, and the gallery serves the screen as both data source
    // and delegate.
    const pf::Value parameters(gallery->routeParameters(1));
    EXPECT_EQ(parameters["currentIndex"].intValue(), 1);
    EXPECT_EQ(parameters["dataSource"].asObject(), gallery);
    EXPECT_EQ(parameters["delegate"].asObject(), gallery);
}

TEST(ImageItemGallery, TakesTheRepliesPicturesAndStartsAtTheTappedOne) {
    // itemsOfReply keeps only the picture objects, two of these three values. A value that is not
    // a list gives nothing.
    pf::Array reply{pf::Value(pf::Ref<pf::Object>(picture("https://127.0.0.1/p/a.jpg", "", ""))),
                    pf::Value("not a picture"),
                    pf::Value(pf::Ref<pf::Object>(picture("https://127.0.0.1/p/b.jpg", "", "")))};
    const auto items = ImageItemGallery::itemsOfReply(pf::Value(reply));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(ImageItemGallery::itemsOfReply(pf::Value("no list")).empty());
    const struct {
        const char* url;
        int32_t index;
    } starts[] = {
        {"https://127.0.0.1/p/b.jpg", 1}, {"https://127.0.0.1/p/a.jpg", 0}, {"https://127.0.0.1/p/B.jpg", 0}, {"", 0}};
    for (const auto& s : starts) EXPECT_EQ(ImageItemGallery::indexOfUrl(items, s.url), s.index) << s.url;
}
