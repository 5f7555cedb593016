// One entry of a special (a topic page of infos): its title, a small picture (or an arrow) at the
// right, a line along the top and, on request, a line under the entry. The host adds its own
// target for taps.
#pragma once

#include <optional>
#include <string>

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"

class SpecialButton : public pf::Button {
public:
    static constexpr int64_t kBottomLineTag = 1110;

    SpecialButton();
    explicit SpecialButton(const pf::Rect& frame);

    const pf::Ref<pf::Label>& specialTitle() const { return specialTitle_; }
    const pf::Ref<pf::ImageView>& itemImage() const { return itemImage_; }
    const pf::Ref<pf::ImageView>& lineImage() const { return lineImage_; }
    bool isLast() const { return isLast_; }
    void setIsLast(bool last);

    void customInitWithTitle(const std::string& title, const std::optional<std::string>& imageUrl);

private:
    void customInit();

    pf::Ref<pf::Label> specialTitle_;
    pf::Ref<pf::ImageView> itemImage_;
    pf::Ref<pf::ImageView> lineImage_;
    bool isLast_ = false;
};
