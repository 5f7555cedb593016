// The shared play bar's contract. The bar itself belongs to the media subsystem, which registers
// its class as "JVPlayBar" (pf::ClassRegistry); a content screen makes it by that name on its
// first play-state update and drives what is visible. Without a registered class a screen shows
// no bar.
//
//   class JVPlayBar : public JVPlayBarView { ... };
//   pf::ClassRegistry::add<JVPlayBar, JVPlayBarView>();   // in the media registration
//
// The subclass builds its parts in its constructor and hands them over with setOutlets; its
// three buttons call the delegate's operations with the bar.
#pragma once

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"

class JVPlayBarView;

class JVPlayBarDelegate {
public:
    virtual ~JVPlayBarDelegate() = default;
    virtual void playButtonPressedAtPlayBar(JVPlayBarView& bar) = 0;
    virtual void pauseButtonPressedAtPlayBar(JVPlayBarView& bar) = 0;
    virtual void stopButtonPressedAtPlayBar(JVPlayBarView& bar) = 0;
};

class JVPlayBarView : public pf::View {
public:
    static constexpr const char* kClassName = "JVPlayBar";

    // A new bar of the registered class, or nothing.
    static pf::Ref<JVPlayBarView> make();

    struct Outlets {
        pf::Ref<pf::View> contentBar;  // the visible strip that slides
        pf::Ref<pf::Label> titleLabel;
        pf::Ref<pf::Button> playButton, pauseButton, stopButton;
        pf::Ref<pf::ImageView> pausedImageView, playingImageView;
    };

    const pf::Ref<pf::View>& contentBar() const { return outlets_.contentBar; }
    const pf::Ref<pf::Label>& titleLabel() const { return outlets_.titleLabel; }
    const pf::Ref<pf::Button>& playButton() const { return outlets_.playButton; }
    const pf::Ref<pf::Button>& pauseButton() const { return outlets_.pauseButton; }
    const pf::Ref<pf::Button>& stopButton() const { return outlets_.stopButton; }
    const pf::Ref<pf::ImageView>& pausedImageView() const { return outlets_.pausedImageView; }
    const pf::Ref<pf::ImageView>& playingImageView() const { return outlets_.playingImageView; }

    // Not retained.
    std::shared_ptr<JVPlayBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<JVPlayBarDelegate> delegate) { delegate_ = std::move(delegate); }

    // Applies the theme; the owner calls it before every update.
    virtual void configView() = 0;

protected:
    JVPlayBarView() = default;
    explicit JVPlayBarView(const pf::Rect& frame) : pf::View(frame) {}
    // Every outlet must be set.
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }

private:
    Outlets outlets_;
    std::weak_ptr<JVPlayBarDelegate> delegate_;
};
