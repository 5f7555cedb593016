// A row of the recommended applications: icon, name, description, and the button that opens the
// installed application or the one that leads to its download.
#pragma once

#include "app/RecommendApp.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableViewCell.h"

class JVMoreAppsTableViewCell;

class JVMoreAppsTableViewCellDelegate {
public:
    virtual ~JVMoreAppsTableViewCellDelegate() = default;
    virtual void openButtonPresesdAtCell(JVMoreAppsTableViewCell& cell) = 0;
    virtual void downloadButtonPresesdAtCell(JVMoreAppsTableViewCell& cell) = 0;
};

class JVMoreAppsTableViewCell : public pf::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "AppIdentifier";
    static constexpr float kHeight = 70;

    JVMoreAppsTableViewCell();

    // Fills the row; `isLocal` (the bundled list) changes nothing in the row.
    void prepareWithApp(const pf::Ref<RecommendApp>& app, bool isLocal);
    void configView();
    void openButtonPressed();
    void downloadButtonPressed();

    void setDelegate(pf::Weak<JVMoreAppsTableViewCellDelegate> delegate) { delegate_ = std::move(delegate); }
    const pf::Ref<RecommendApp>& app() const { return app_; }
    const pf::Ref<pf::ImageView>& iconImageView() const { return iconImageView_; }
    const pf::Ref<pf::Label>& nameLabel() const { return nameLabel_; }
    const pf::Ref<pf::Label>& descriptionLabel() const { return descriptionLabel_; }
    const pf::Ref<pf::Button>& openButton() const { return openButton_; }
    const pf::Ref<pf::Button>& downloadButton() const { return downloadButton_; }

private:
    pf::Weak<JVMoreAppsTableViewCellDelegate> delegate_;
    pf::Ref<RecommendApp> app_;
    pf::Ref<pf::ImageView> iconImageView_;
    pf::Ref<pf::Label> nameLabel_;
    pf::Ref<pf::Label> descriptionLabel_;
    pf::Ref<pf::Button> openButton_;
    pf::Ref<pf::Button> downloadButton_;
};
