// The empty row of the my-bets list and of an empty leader board: a sad face and up to two lines.
#pragma once

#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableViewCell.h"
#include "ui/ScreenServices.h"

class MyGuessNoneItemTableViewCell : public pf::TableViewCell, protected ScreenServices {
public:
    MyGuessNoneItemTableViewCell(const std::string& reuseIdentifier, float height);
    void configView();

    const pf::Ref<pf::ImageView>& faceImage() const { return faceImage_; }
    const pf::Ref<pf::Label>& message1() const { return message1_; }
    const pf::Ref<pf::Label>& message2() const { return message2_; }

private:
    pf::Ref<pf::ImageView> faceImage_;
    pf::Ref<pf::Label> message1_, message2_;
};
