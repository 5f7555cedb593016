// The base of the nib-made rows of the feature lists: a model object, the list that owns the
// row as delegate, and the themed highlight when the row is selected.
#pragma once

#include "pf/ui/ImageView.h"
#include "pf/ui/TableViewCell.h"

class JVCellBase;

// What a row tells the list that owns it; every event is optional.
class JVTableCellDelegate {
public:
    virtual ~JVTableCellDelegate() = default;
    virtual void cellHeadImageClick(JVCellBase&) {}
    virtual void cellActionTriggered(JVCellBase&) {}
    virtual void cellRemoved(JVCellBase&) {}
    virtual void cellNeedRefresh(JVCellBase&) {}
    virtual void cellClicked(JVCellBase&) {}
    virtual void cellImageViewClicked(JVCellBase&, pf::ImageView&) {}
};

class JVCellBase : public pf::TableViewCell {
public:
    explicit JVCellBase(Style style = Style::Default, std::string reuseIdentifier = {});

    // Selection style blue over a background of the theme's highlight colour.
    virtual void awakeFromNib();

    pf::Ref<JVTableCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(pf::Weak<JVTableCellDelegate> d) { delegate_ = std::move(d); }
    const pf::Ref<pf::Object>& cellEntity() const { return cellEntity_; }
    void setCellEntity(pf::Ref<pf::Object> e) { cellEntity_ = std::move(e); }
    const pf::Weak<pf::Object>& navC() const { return navC_; }
    void setNavC(pf::Weak<pf::Object> n) { navC_ = std::move(n); }

private:
    pf::Weak<JVTableCellDelegate> delegate_;
    pf::Ref<pf::Object> cellEntity_;
    pf::Weak<pf::Object> navC_;
};
