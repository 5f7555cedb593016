// The one-line bar a screen slides down from its top after a refresh ("更新了 N 条" and the like).
#pragma once

#include "pf/ui/Label.h"

class JVRefreshResultBar : public pf::View {
public:
    explicit JVRefreshResultBar(const pf::Rect& frame = pf::Rect(0, 0, 320, 30));
    // Colours the bar and its label from the current theme.
    void configView();
    const pf::Ref<pf::View>& contentBar() const { return contentBar_; }
    const pf::Ref<pf::Label>& resultLabel() const { return resultLabel_; }

private:
    pf::Ref<pf::View> contentBar_;
    pf::Ref<pf::Label> resultLabel_;
};
