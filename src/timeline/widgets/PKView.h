// A PK: a vote between two sides, blue (side A, the first item) and red (side B, the second),
// drawn side by side with each side's name, description and support button with its count, a
// divider with a VS mark between them and, once finished, a winner mark on the side with more
// votes. Three looks follow the items and the finished flag: open (buttons active), voted
// (buttons disabled, the supported side says so) and finished (as voted, winner marked). The
// view lays itself out and moves its own origin to (0, 0); hosts place it again afterwards.
//
//   pk->setIsFinish(summary->finished());
//   pk->setDelegate(self<MyCell>());
//   pk->generatorViewWithItems(summary->pkItems());
//   pk->setFrame(pf::Rect(15, y, 290, pk->frame().size.height));
#pragma once

#include <cstdint>
#include <string>

#include "model/JVResponseObject.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"

class VoteItem;

class PKViewDelegate {
public:
    virtual ~PKViewDelegate() = default;
    // 0 for the blue side, 1 for the red.
    virtual void selectItem(int32_t side) {}
};

// A side's support button: the support text on top, the count below.
class PKButton : public pf::Button {
public:
    PKButton();
    explicit PKButton(const pf::Rect& frame);
    const pf::Ref<pf::Label>& supportLabel() const { return supportLabel_; }
    const pf::Ref<pf::Label>& supportNum() const { return supportNum_; }

private:
    void customInit();
    pf::Ref<pf::Label> supportLabel_;
    pf::Ref<pf::Label> supportNum_;
};

class PKView : public pf::View {
public:
    static constexpr int64_t kTagA = 1002;
    static constexpr int64_t kTagB = 1003;

    PKView();
    explicit PKView(const pf::Rect& frame);

    // What hosts reserve: the taller description at the half width less 10 in the 14-point
    // system font, plus 73 (one point more than the view draws).
    static float getPKViewHeight(const JVList<VoteItem>& items, float width);

    pf::Ref<PKViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(pf::Weak<PKViewDelegate> d) { delegate_ = std::move(d); }
    bool isFinish() const { return isFinish_; }
    void setIsFinish(bool finish) { isFinish_ = finish; }

    void generatorViewWithItems(const JVList<VoteItem>& items);
    void pkButtonPressed(pf::Ref<pf::Object> sender);

    const pf::Ref<PKButton>& buttonA() const { return buttonA_; }
    const pf::Ref<PKButton>& buttonB() const { return buttonB_; }
    const pf::Ref<pf::Label>& nameA() const { return nameA_; }
    const pf::Ref<pf::Label>& nameB() const { return nameB_; }
    const pf::Ref<pf::Label>& textA() const { return textA_; }
    const pf::Ref<pf::Label>& textB() const { return textB_; }
    const pf::Ref<pf::ImageView>& upLine() const { return upLine_; }
    const pf::Ref<pf::ImageView>& downLine() const { return downLine_; }
    const pf::Ref<pf::ImageView>& vsIcon() const { return vsIcon_; }
    const pf::Ref<pf::ImageView>& winImage() const { return winImage_; }

    void didMoveToSuperview() override;

private:
    void customInit();
    void wireButtons();
    // Fills one side and answers its height (description plus 24).
    float fillSide(const pf::Ref<VoteItem>& item, const pf::Ref<pf::Label>& name, const pf::Ref<pf::Label>& text,
                   const pf::Ref<PKButton>& button, const std::string& color);

    pf::Weak<PKViewDelegate> delegate_;
    bool isFinish_ = false;
    bool wired_ = false;
    pf::Ref<PKButton> buttonA_, buttonB_;
    pf::Ref<pf::Label> nameA_, nameB_;
    pf::Ref<pf::Label> textA_, textB_;
    pf::Ref<pf::ImageView> upLine_, downLine_, vsIcon_, winImage_;
};
