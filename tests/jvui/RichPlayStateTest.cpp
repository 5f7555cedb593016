// The rich label follows the shared player: an audio button animates exactly while its clip
// plays; and a tapped picture records a picture view with the id of the content it sits in.
#include <gtest/gtest.h>

#include <mutex>

#include "ScreenDoubles.h"
#include "support/zvkits/ConsoleSink.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/JVRichView.h"
#include "ui/RichAttributedLabel.h"

namespace {

// Two clips let the test tell the button of the playing clip from the other one.
const char* kClip = "http://audio.example/a.amr";
const char* kOther = "http://audio.example/b.amr";

// The label starts at height 0 and is sized by applyLabelText. Layout then creates the attachment
// buttons as its subviews.
pf::Ref<RichAttributedLabel> fill(pftest::UiDriver& ui, const std::string& post) {
    auto label = pf::make<RichAttributedLabel>(pf::Rect(15, 100, 290, 0));
    ui.window().addSubview(label);
    label->applyLabelText(CreateRichAttributeLabelFrowString::sharedInstance().richTextForLabel(
        post, true, pf::Font::systemFont(15), pf::Color::black(), true));
    ui.layout();
    return label;
}

std::vector<pf::Ref<RichButton>> audioButtons(const pf::Ref<RichAttributedLabel>& label) {
    std::vector<pf::Ref<RichButton>> out;
    for (const auto& v : label->subviews())
        if (auto b = pf::cast<RichButton>(v); b && b->type() == RichButton::kAudio) out.push_back(b);
    return out;
}

TEST(RichPlayState, AudioButtonAnimatesExactlyWhileItsClipPlays) {
    // Declared first, the doubles are destroyed last, after the driver and the label.
    jvuitest::Doubles doubles;
    pftest::UiDriver ui;
    auto label = fill(ui, std::string("听听这段 [音:") + kClip + "] 和这段 [音:" + kOther + "] 语音");
    auto buttons = audioButtons(label);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_FALSE(buttons[0]->isAnimating());

    auto& player = *doubles.player;
    // The URL is set before the state change, so the buttons can match the playing clip against
    // their own URL.
    player.url = kClip;
    player.set(JVSoundPlayer::Playing, JVSoundPlayer::Audio, "正在播放语音");
    EXPECT_TRUE(buttons[0]->isAnimating());
    EXPECT_FALSE(buttons[1]->isAnimating());
    ui.advance(0.4);
    ui.writePNG(jvuitest::screenPNG("RichAttributedLabel", "audio-animating"));

    // Paused counts as not playing, so the animation stops even though the URL still matches.
    player.set(JVSoundPlayer::Paused, JVSoundPlayer::Audio, "暂停播放语音");
    EXPECT_FALSE(buttons[0]->isAnimating()) << "paused is not playing";
    player.url = kOther;
    player.set(JVSoundPlayer::Playing, JVSoundPlayer::Audio, "正在播放语音");
    EXPECT_FALSE(buttons[0]->isAnimating());
    EXPECT_TRUE(buttons[1]->isAnimating());

    // Views made again by a later layout keep following, with one observation.
    label->setNeedsLayout();
    label->resetTextFrame();
    ui.layout();
    buttons = audioButtons(label);
    ASSERT_EQ(buttons.size(), 2u);
    // The rebuilt button gets no new state change before this check; it must read the player's
    // current state when it is made.
    EXPECT_TRUE(buttons[1]->isAnimating()) << "a new button starts in the player's state";
    player.set(JVSoundPlayer::Stopped, JVSoundPlayer::Audio, "");
    EXPECT_FALSE(buttons[1]->isAnimating());
}

// A stub delegate that records only picture URLs, so the final count shows every tap also reached
// the delegate.
struct PlayStateScreen : JVInfoRichTextDelegate {
    std::vector<std::string> images;
    void mentionDidSelectWithName(const std::string&) override {}
    void topicDidSelectWithName(const std::string&) override {}
    void subjectDidSelectWithName(const std::string&) override {}
    void videoDidSelectWithURL(const pf::Url&) override {}
    void audioDidSelectWithURL(const pf::Url&) override {}
    void imageDidSelectWithURL(const pf::Url& u) override { images.push_back(u.absoluteString()); }
    void linkDidSelectWithURL(const pf::Url&) override {}
};

TEST(RichPlayState, PictureTapsRecordTheViewWithTheContentsId) {
    std::mutex m;
    std::vector<std::string> lines;
    // The sink keeps each picture-view statistic line from "[Stat]" onward. The mutex guards lines
    // between the sink callback and the reads in the loop.
    const pftest::ConsoleSink console(pftest::everyLogLine, [&](std::string_view s) {
        std::lock_guard lock(m);
        if (s.find("[Stat] PictureView") != std::string_view::npos) lines.emplace_back(s.substr(s.find("[Stat]")));
    });
    PlayStateScreen screen;
    const struct {
        std::string info, comment, expected;
    } cases[] = {
        {"i9", "", "; 1 - i9;"},
        {"", "c7", "; 2 - c7;"},
        {"", "", "; 0 - 0;"},
    };
    for (const auto& c : cases) {
        auto view = pf::make<JVRichView>();
        view->setRichTextDelegate(&screen);
        view->setCurrentInfoId(c.info);
        view->setCurrentCommentId(c.comment);
        auto button = RichButton::getRichButonWithType(RichButton::kPicture, "http://img.example/p.jpg");
        // Clicking a picture button on the rich view both logs the statistic line and calls the
        // delegate's image callback.
        view->clickRichButton(*button);
        std::lock_guard lock(m);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(c.expected), std::string::npos) << lines.back();
        EXPECT_NE(lines.back().find("http://img.example/p.jpg"), std::string::npos);
    }
    EXPECT_EQ(screen.images.size(), 3u);
}

}  // namespace
