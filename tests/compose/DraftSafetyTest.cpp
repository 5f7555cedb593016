// Draft records that name files outside the folders a draft's media may live in, and moves onto
// a file that is already there.
#include <unistd.h>

#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "compose/DraftManager.h"
#include "compose/JVImageProcess.h"
#include "compose/MCImageProcesser.h"
#include "model/ImageModel.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"

namespace {

// The result of the write is ignored, so each test checks its files through later reads.
std::string writeFile(const std::string& path, const std::string& text = "x") {
    pf::FileManager::writeFile(path, std::string_view(text));
    return path;
}

// Each case writes the draft record by hand, with a different clip path. Only the path really
// inside the send cache survives reading.
TEST(DraftSafety, MediaOutsideTheDraftFoldersCountAsMissing) {
    const std::string user = "42";
    const std::string outside = writeFile(ZVSandbox::tmpPath() + "secret.amr");
    const std::string cache = DraftManager::getSendingDraftFileDir();
    const std::string inCache = writeFile(cache + "/ok.amr");
    const std::string link = cache + "/link.amr";
    // The link itself lies inside the cache, but its target is the file outside.
    ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
    const std::string folder = DraftManager::draftDirectory(user, "100");
    ASSERT_TRUE(pf::FileManager::createDirectory(folder));
    const struct {
        std::string audio;
        bool kept;
    } cases[] = {
        {outside, false},                                   // an absolute path elsewhere
        {cache + "/../../../" + outside.substr(1), false},  // climbing out with ".."
        {link, false},                                      // a link that leads out
        {inCache, true},
    };
    for (const auto& c : cases) {
        pf::Dictionary plist{
            {"draftId", "100"}, {"type", 0}, {"text", "t"}, {"audioFilePath", c.audio}, {"duration", 3.0}};
        ASSERT_TRUE(
            pf::PropertyList::writeFile(pf::Value(plist), folder + "/draft.plist", pf::PropertyList::Format::Xml));
        auto draft = DraftManager::draftWithDraftId("100", user);
        ASSERT_TRUE(draft);
        EXPECT_EQ(!draft->audioFilePath().empty(), c.kept) << c.audio;
        // Reopening moves only what it kept; the outside file stays where it is.
        DraftManager::getSendingDraftWithDraft(draft, user);
        EXPECT_TRUE(pf::FileManager::exists(outside)) << c.audio;
        // Reopening deletes the draft's folder, so it is made again for the next case's record.
        ASSERT_TRUE(pf::FileManager::createDirectory(folder));
    }
}

// The target already holds a file named clip.amr. The move fails, returns the old path, and leaves
// both the target's contents and the source in place.
TEST(DraftSafety, AMoveNeverDeletesAFileAtItsTarget) {
    const std::string cache = DraftManager::getSendingDraftFileDir();
    const std::string other = ZVSandbox::tmpPath() + "clip.amr";
    writeFile(other, "new");
    writeFile(cache + "/clip.amr", "kept");
    EXPECT_EQ(DraftManager::getNewFilePathWithDir(cache, other), other);  // failed: the old path
    auto kept = pf::FileManager::readFile(cache + "/clip.amr");
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept->bytes()), kept->length()), "kept");
    EXPECT_TRUE(pf::FileManager::exists(other));
}

// Of 10 rows, the band from 0.3 to 0.6 covers rows 3 to 5, which must come out byte for byte
// unchanged. Row 0 is outside the band and must differ.
TEST(TiltShiftEdge, ZeroFallOffGivesAHardEdgeAndNoNaN) {
    const int w = 4, h = 10;
    std::vector<uint8_t> px(size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) px[size_t((y * w + x) * 4 + c)] = uint8_t((x + y) % 2 ? 250 : 10);
    auto before = px;
    MCImageProcesser::tiltShiftWithData(px.data(), w, h, 0.3f, 0.6f, 0.0f, 2.0f);
    for (int y = 3; y < 6; ++y)  // rows inside the band stay sharp
        for (int i = 0; i < w * 4; ++i) EXPECT_EQ(px[size_t(y * w * 4 + i)], before[size_t(y * w * 4 + i)]) << y;
    bool blurredOutside = false;
    for (int i = 0; i < w * 4; ++i) blurredOutside |= px[size_t(i)] != before[size_t(i)];
    EXPECT_TRUE(blurredOutside);
}

}  // namespace

namespace {

// Each 60-pixel row spans 240 bytes, so i / 240 is the row number. The grey rises by 3 per row
// (row 10 is 30), which gives a blur something to change.
TEST(DraftBand, TheTiltShiftBandSurvivesAReopenAndTheUploadUsesIt) {
    const std::string user = "43";
    const std::string cache = DraftManager::getSendingDraftFileDir();
    std::vector<uint8_t> rgba(size_t(60 * 80 * 4));
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i % 4 == 3 ? 255 : (i / 240) * 3 % 256);
    auto image = pf::Image::fromRGBA(60, 80, rgba.data());
    auto model = pf::make<ImageModel>();
    // The same PNG is written three times into the send cache. Each path is set through a
    // member-function pointer.
    for (auto [setter, name] : {std::pair{&ImageModel::setOriginalImage, "o.png"},
                                {&ImageModel::setEditeImage, "e.png"},
                                {&ImageModel::setEditeFilterImage, "f.png"}}) {
        const std::string path = cache + "/band-" + name;
        pf::FileManager::writeFile(path, *image->pngData());
        ((*model).*setter)(path);
    }
    // Filter 9 with a band from 0.1 to 0.3 is what must survive the save and read.
    model->setFiltertype(9);
    model->setTiltShiftTop(0.1f);
    model->setTiltShiftBottom(0.3f);
    auto draft = pf::make<Draft>();
    draft->setDraftId("200");
    draft->setAImageModel(model);
    ASSERT_TRUE(DraftManager::saveDraft(draft, user));

    auto back = DraftManager::draftWithDraftId("200", user);  // as after a restart: read from disk
    ASSERT_TRUE(back && back->aImageModel());
    EXPECT_FLOAT_EQ(back->aImageModel()->tiltShiftTop(), 0.1f);
    EXPECT_FLOAT_EQ(back->aImageModel()->tiltShiftBottom(), 0.3f);
    auto& process = JVImageProcess::sharedInstance();
    // Uploading from the read-back model must equal an explicit call with band 0.1 and 0.3. It
    // must differ from the call that passes no band.
    auto uploaded = process.uploadImageDataWithModel(*back->aImageModel(), JVImageProcess::UseTypePost);
    auto expected = process.uploadImageDataWithUrl(back->aImageModel()->originalImage(), 0, 9, 0.1f, 0.3f);
    auto initial = process.uploadImageDataWithUrl(back->aImageModel()->originalImage(), 0, 9);
    ASSERT_TRUE(uploaded && expected && initial);
    EXPECT_EQ(*uploaded, *expected);
    EXPECT_NE(*uploaded, *initial);
}

}  // namespace
