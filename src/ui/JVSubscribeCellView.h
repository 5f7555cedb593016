// The contract of the subscribe cell that information-source lists show. The cell belongs to the
// timeline subsystem, which registers its class as "JVSubscribeCell" (pf::ClassRegistry); the
// UI kit's source list makes it by that name. Without a registered class the list shows plain
// cells with the source's name.
//
//   class JVSubscribeCell : public JVSubscribeCellView { ... };
//   pf::ClassRegistry::add<JVSubscribeCell, JVSubscribeCellView>();   // in the timeline's registration
#pragma once

#include <cstdint>

#include "model/Source.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/TableViewCell.h"

class JVSubscribeCellView : public pf::TableViewCell {
public:
    static constexpr const char* kClassName = "JVSubscribeCell";
    static constexpr const char* kReuseIdentifier = "cell_source";
    // The cell's looks: 3 plain subscribe cells, 4 cells that follow subscription changes,
    // 5 cells without the button.
    enum CellType : int32_t { Plain = 3, FollowsChanges = 4, NoButton = 5 };

    // A new cell of the registered class, or nothing.
    static pf::Ref<JVSubscribeCellView> make();

    virtual void setCellType(int32_t type) { cellType_ = type; }
    int32_t cellType() const { return cellType_; }
    virtual void setNavC(const pf::Weak<pf::NavigationController>& nav) { navC_ = nav; }
    pf::Ref<pf::NavigationController> navC() const { return navC_.lock(); }
    // The view that owns the list.
    virtual void setBelongTo(const pf::Weak<pf::View>& owner) { belongTo_ = owner; }
    pf::Ref<pf::View> belongTo() const { return belongTo_.lock(); }
    virtual void setCellEntity(const pf::Ref<Source>& source) { entity_ = source; }
    const pf::Ref<Source>& cellEntity() const { return entity_; }
    // Shows the subscribed or the subscribe button.
    virtual void setSourceSubscribe(bool subscribed) { subscribed_ = subscribed; }
    bool sourceSubscribe() const { return subscribed_; }

    virtual pf::Ref<pf::ImageView> cellIconView() const = 0;
    virtual pf::Ref<pf::Label> cellTitle() const = 0;
    virtual pf::Ref<pf::Label> cellSubTitle() const = 0;

protected:
    JVSubscribeCellView() : pf::TableViewCell(Style::Default, kReuseIdentifier) {}
    // Subject rows use the same cell under their own reuse identifier.
    explicit JVSubscribeCellView(std::string reuseIdentifier)
        : pf::TableViewCell(Style::Default, std::move(reuseIdentifier)) {}

private:
    int32_t cellType_ = Plain;
    pf::Weak<pf::NavigationController> navC_;
    pf::Weak<pf::View> belongTo_;
    pf::Ref<Source> entity_;
    bool subscribed_ = false;
};
