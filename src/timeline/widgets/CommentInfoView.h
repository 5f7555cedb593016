// The counters row at the bottom of a timeline row: comment icon and count, then repost icon and
// count, each count written plainly below 10000 and in 万 (truncated) from there.
#pragma once

#include <cstdint>
#include <string>

#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"

class CommentInfoView : public pf::View {
public:
    CommentInfoView();
    explicit CommentInfoView(const pf::Rect& frame);

    // "%d <unit>" below 10000, else "%d万 <unit>" of count / 10000.
    static std::string countText(int32_t count, const std::string& unit);

    void adjustForwardLabel(int32_t forwardCount, int32_t commentCount);

    const pf::Ref<pf::Label>& forwardLabel() const { return forwardLabel_; }
    const pf::Ref<pf::Label>& commentLabel() const { return commentLabel_; }
    const pf::Ref<pf::ImageView>& forwardIcon() const { return forwardIcon_; }
    const pf::Ref<pf::ImageView>& commentIcon() const { return commentIcon_; }

private:
    void customInit();

    pf::Ref<pf::Label> forwardLabel_;
    pf::Ref<pf::Label> commentLabel_;
    pf::Ref<pf::ImageView> forwardIcon_;
    pf::Ref<pf::ImageView> commentIcon_;
};
