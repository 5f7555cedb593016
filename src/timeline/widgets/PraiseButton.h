// The praise toggle of a timeline row: a heart and the praise count ("%d 称赞", "%d万 称赞" from
// 10000), selected while the signed-in user has praised the info. The owning cell places it.
#pragma once

#include <cstdint>
#include <string>

#include "pf/ui/Button.h"

class PraiseButton : public pf::Button {
public:
    PraiseButton();
    explicit PraiseButton(const pf::Rect& frame);

    // The title for a count; a negative count reads 0.
    static std::string titleForCount(int32_t count);

    bool praise() const { return praise_; }
    void setPraise(bool praise);
    // Title, look and width for the count; the frame moves left of its old x by the width.
    void adjustPraiseButton(int32_t count);

private:
    void customInit();
    bool praise_ = false;
};
