// Upload sizes, JPEG quality rules, previews and the send and filter cache files.
#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "compose/JVImageProcess.h"
#include "pf/foundation/FileManager.h"
#include "pf/runtime/Reachability.h"
#include "support/api/SessionAsFound.h"
#include "support/base/ExifJpeg.h"
#include "support/base/NetworkStatus.h"
#include "support/base/SettingsAsFound.h"

namespace {

using pf::Size;

// Use 0 caps the shorter side at 800 and use 1 the longer side at 1136, scaling the other side and
// truncating it; 3264 by 2448 with use 0 gives 3264 * 800 / 2448 = 1066.7, so 1066, and with use 1
// it gives 2448 * 1136 / 3264 = 852.
TEST(ImagePreparation, UploadTargetSizes) {
    struct Case {
        int w, h, use;
        Size expect;
    } cases[] = {
        {3264, 2448, 0, {1066, 800}},  // shorter side limited to 800
        {600, 4000, 0, {600, 4000}},   // shorter side within the limit
        {1000, 3000, 0, {800, 2400}}, {800, 800, 0, {800, 800}},
        {3264, 2448, 1, {1136, 852}},  // longer side limited to 1136
        {2448, 3264, 1, {852, 1136}}, {2000, 2000, 1, {1136, 1136}},
        {1000, 500, 1, {1000, 500}},
    };
    for (auto& c : cases) {
        const Size s = JVImageProcess::getImageScaledSize(c.w, c.h, c.use);
        EXPECT_EQ(s.width, c.expect.width) << c.w << "x" << c.h << " use " << c.use;
        EXPECT_EQ(s.height, c.expect.height) << c.w << "x" << c.h << " use " << c.use;
    }
}

// In these cases network 1 with highOnWifi gives 0.8 at any quality; otherwise quality 0 gives
// 0.8, 1 gives 0.6, and 2 as well as the out-of-range 7 and -1 give 0.4.
TEST(ImagePreparation, QualityRule) {
    struct Case {
        int network;
        bool highOnWifi;
        int quality;
        float rate;
    } cases[] = {
        {1, true, 2, 0.8f},  {1, true, 0, 0.8f}, {2, true, 2, 0.4f},  {2, true, 1, 0.6f},
        {1, false, 1, 0.6f}, {0, true, 0, 0.8f}, {2, false, 7, 0.4f}, {2, false, -1, 0.4f},
    };
    for (auto& c : cases) EXPECT_FLOAT_EQ(JVImageProcess::zipRate(c.network, c.highOnWifi, c.quality), c.rate);

    // The live rule reads the network and the settings.
    const pftest::SettingsAsFound settings;
    const pftest::SessionAsFound session;
    pftest::NetworkStatus network(pf::Reachability::ReachableViaWWAN);
    ApiServices::currentRunInfo().setImageQuality(2);
    EXPECT_FLOAT_EQ(JVImageProcess::sharedInstance().getZipRate(), 0.4f);
    network.set(pf::Reachability::ReachableViaWiFi);
    ApiServices::currentRunInfo().setIsHighQualityOnWifi(true);
    EXPECT_FLOAT_EQ(JVImageProcess::sharedInstance().getZipRate(), 0.8f);
}

// EXPECT_NEAR because preview sizes are fractional; 3264 by 2448 in kind 20 shrinks by 10.2 on
// both sides to 320 by 240.
TEST(ImagePreparation, PreviewSizes) {
    struct Case {
        Size in;
        int kind;
        Size expect;
    } cases[] = {
        {{3264, 2448}, 20, {320, 240}}, {{300, 2000}, 20, {300, 2000}},  // only one side exceeds the box
        {{100, 100}, 20, {100, 100}},                                    // never enlarged
        {{1200, 1600}, 40, {600, 800}}, {{1600, 900}, 40, {800, 450}},   // the larger ratio rules
    };
    for (auto& c : cases) {
        const Size s = JVImageProcess::getImageScaledSize(c.in, c.kind);
        EXPECT_NEAR(s.width, c.expect.width, 0.01) << c.in.width;
        EXPECT_NEAR(s.height, c.expect.height, 0.01) << c.in.width;
    }
}

TEST(ImagePreparation, UploadBytesFromFileAndImage) {
    auto& process = JVImageProcess::sharedInstance();
    const pftest::NetworkStatus network(pf::Reachability::ReachableViaWiFi);
    // A uniform 1000 by 1200 picture saved as JPEG; each upload must shrink it by 0.8 to 800 by
    // 960, and the blue tolerance of 4 allows for JPEG loss.
    auto photo = pf::Image::filled({1000, 1200}, 1, 90, 140, 200);
    const std::string path = pf::joinPath(ZVSandbox::tmpPath(), "photo.jpg");
    ASSERT_TRUE(pf::FileManager::writeFile(path, *photo->jpegData(0.9f)));

    for (int filter : {0, 6, 12}) {  // 12: unknown, uploaded unfiltered
        auto bytes = process.uploadImageDataWithUrl(path, JVImageProcess::UseTypePost, filter);
        ASSERT_TRUE(bytes) << filter;
        auto decoded = pf::Image::fromData(*bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->pixelWidth(), 800);
        EXPECT_EQ(decoded->pixelHeight(), 960);
        const auto p = decoded->pixelAt(400, 480);
        if (filter == 6) {
            // Filter 6 must leave the pixel grey, with red and blue within 2 of each other.
            EXPECT_NEAR(p.r, p.b, 2);
        }  // black and white
        else {
            EXPECT_NEAR(p.b, 200, 4);
        }
    }
    // A missing file, a nil picture and a nil zipBuffer input must each give no data.
    EXPECT_FALSE(process.uploadImageDataWithUrl(pf::joinPath(ZVSandbox::tmpPath(), "missing.jpg"), 0, 0));
    EXPECT_FALSE(process.uploadImageDataWithUrl(pf::Ref<pf::Image>(), 0, 0));
    EXPECT_FALSE(process.zipBuffer(nullptr, {10, 10}, true));
    // Without shrinking the picture is encoded as it is.
    auto same = process.zipBuffer(photo, {10, 10}, false);
    ASSERT_TRUE(same);
    EXPECT_EQ(pf::Image::fromData(*same)->pixelWidth(), 1000);
}

TEST(ImagePreparation, APhotoStoredSidewaysUploadsUprightAndTurnedOnce) {
    // A camera's shot stored 1200 x 900, left half red and right half blue, with EXIF orientation 6
    // (turn a quarter to the right to show): upright it stands 900 x 1200 with red on top. The
    // decoder turns it, the upload keeps it so, and the uploaded JPEG carries no turn of its own.
    std::vector<uint8_t> rgba(size_t(1200 * 900 * 4));
    // The column is the pixel index modulo 1200, so columns 0 to 599 are red.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const bool left = (i / 4) % 1200 < 600;
        rgba[i] = left ? 230 : 20, rgba[i + 1] = 20, rgba[i + 2] = left ? 20 : 230, rgba[i + 3] = 255;
    }
    const pf::Data stored =
        pftest::withExifOrientation(*pf::Image::fromRGBA(1200, 900, rgba.data())->jpegData(0.9f), 6);
    const std::string path = pf::joinPath(ZVSandbox::tmpPath(), "sideways.jpg");
    ASSERT_TRUE(pf::FileManager::writeFile(path, stored));

    auto bytes = JVImageProcess::sharedInstance().uploadImageDataWithUrl(path, JVImageProcess::UseTypePost, 0);
    ASSERT_TRUE(bytes);
    auto uploaded = pf::Image::fromData(*bytes);
    ASSERT_TRUE(uploaded);
    // Upright 900 by 1200: the shorter side 900 caps to 800 and 1200 * 800 / 900 = 1066.7 gives
    // 1066; a picture left unturned or turned twice would come out 1066 by 800 with red and blue
    // side by side.
    EXPECT_EQ(uploaded->pixelWidth(), 800);
    EXPECT_EQ(uploaded->pixelHeight(), 1066);
    const auto top = uploaded->pixelAt(400, 100), bottom = uploaded->pixelAt(400, 966);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.b, 60);
    EXPECT_GT(bottom.b, 200);
    EXPECT_LT(bottom.r, 60);
}

TEST(ImagePreparation, CacheFiles) {
    auto& process = JVImageProcess::sharedInstance();
    EXPECT_EQ(process.getImageDir(), pf::joinPath(ZVSandbox::appSupportPath(), "SendMessageFileCach"));
    EXPECT_TRUE(pf::FileManager::isDirectory(process.getImageDir()));
    EXPECT_EQ(process.getFilterImagePath(3), pf::joinPath(ZVSandbox::appSupportPath(), "Caches/camera_image/3.jpg"));

    // Two calls must give different names; the length is the folder, a separator, 32 characters
    // and a four-character suffix.
    const std::string a = process.getOriginalImagePath(), b = process.getOriginalImagePath();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), process.getImageDir().size() + 1 + 32 + 4);

    const std::string saved = process.saveImageWithIndex(0, 0, pf::Data::fromString("jpeg"));
    ASSERT_FALSE(saved.empty());
    // The saved file must hold exactly the four bytes passed in.
    EXPECT_EQ(pf::FileManager::readFile(saved)->size(), 4u);
    process.removeImageWithImagePath(saved);
    EXPECT_FALSE(pf::FileManager::exists(saved));
    process.removeImageWithImagePath(saved);  // already gone: nothing happens

    // All ten filter cache files, 0 to 9, are written, and after clearCachedFilterImage each must
    // be gone.
    for (int i = 0; i <= 9; ++i) pf::FileManager::writeFile(process.getFilterImagePath(i), std::string_view("x"));
    process.clearCachedFilterImage();
    for (int i = 0; i <= 9; ++i) EXPECT_FALSE(pf::FileManager::exists(process.getFilterImagePath(i)));
}

TEST(ImagePreparation, FailedSaveIsNotReportedAsSaved) {
    auto& process = JVImageProcess::sharedInstance();
    // A file where the send cache folder should be: the write cannot succeed.
    const std::string dir = process.getImageDir();
    pf::FileManager::remove(dir);
    // A plain file put where the folder should be, so the save fails and must return an empty
    // path; the file is then removed.
    ASSERT_TRUE(pf::FileManager::writeFile(dir, std::string_view("not a folder")));
    EXPECT_EQ(process.saveImageWithIndex(0, 0, pf::Data::fromString("jpeg")), "");
    pf::FileManager::remove(dir);
}

}  // namespace
