// The share settings ("分享设置"): the five share platforms, each with its logo, its name or the
// bound account's nickname, and a bind or an unbind button. Pushed by the settings screen
// (router: "JVOpenPlatformViewController"); pushes the binding web screen. Hub: none directly
// (the share library reports an unbinding to the server). Posts "NotificationOfOPAccountDidChange".
#pragma once

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableView.h"
#include "share/OpenPlatform/OpenPlatformBase.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"

inline constexpr char kNotificationOfOPAccountDidChange[] = "NotificationOfOPAccountDidChange";

class JVOpenPlatformTableCell;

class JVOpenPlatformTableCellDelegate {
public:
    virtual ~JVOpenPlatformTableCellDelegate() = default;
    virtual void bindButtonPressedAtCell(JVOpenPlatformTableCell& cell) = 0;
    virtual void unbindButtonPressedAtCell(JVOpenPlatformTableCell& cell) = 0;
};

// A row of the share settings.
class JVOpenPlatformTableCell : public pf::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "OpenPlatformTableCell";

    JVOpenPlatformTableCell();
    void configView();
    void bindButtonPressed();
    void unbindButtonPressed();
    void layoutSubviews() override;

    void setDelegate(std::weak_ptr<JVOpenPlatformTableCellDelegate> d) { delegate_ = std::move(d); }
    const pf::Ref<pf::Button>& bindButton() const { return bindButton_; }
    const pf::Ref<pf::Button>& unbindButton() const { return unbindButton_; }
    const pf::Ref<pf::ImageView>& avatarImageView() const { return avatarImageView_; }
    const pf::Ref<pf::Label>& nameLabel() const { return nameLabel_; }

private:
    pf::Ref<pf::Button> bindButton_;
    std::weak_ptr<JVOpenPlatformTableCellDelegate> delegate_;
    pf::Ref<pf::ImageView> avatarImageView_;
    pf::Ref<pf::Label> nameLabel_;
    pf::Ref<pf::Button> unbindButton_;
};

class JVOpenPlatformViewController : public ZVViewController,
                                     public pf::TableViewDataSource,
                                     public pf::TableViewDelegate,
                                     public pf::AlertViewDelegate,
                                     public JVOpenPlatformTableCellDelegate,
                                     public JVRoutable,
                                     protected ScreenServices {
public:
    static constexpr int32_t kRows = 5;
    static constexpr float kRowHeight = 60;

    // The share library's platform id of a row (0, 1, 2, 5, 9), -1 for another row.
    static int32_t platformIdAtRow(int32_t row);
    pf::Ref<OpenPlatformBase> platformAtRow(int32_t row);

    void applyRouteParameters(const pf::Dictionary&) override {}
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void backButtonPressed();

    void bindButtonPressedAtCell(JVOpenPlatformTableCell& cell) override;
    void unbindButtonPressedAtCell(JVOpenPlatformTableCell& cell) override;
    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;

    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override { return kRows; }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override { return kRowHeight; }

    const pf::Ref<pf::TableView>& openPlatformTableView() const { return openPlatformTableView_; }

private:
    pf::Ref<pf::TableView> openPlatformTableView_;
    int32_t unbindingRow_ = -1;
};
