// The topic and subject picker of the write screen: the stored hot topics (isTopic) or the user's
// subscribed game subjects, filtered as the user types by Chinese text, pinyin initials or full
// pinyin; a row, or the typed text confirmed, goes back wrapped ("#%@# " or "*%@* ") through
// insertSpecialStr and the picker closes. Opened modally by class name from the write screen's
// # and * buttons ("isTopic", "delegate"). No hub calls: it reads the input tips' stored tables.
#pragma once

#include "compose/screens/JVWriteViewController.h"
#include "pf/ui/TableView.h"
#include "pf/ui/TextField.h"

class JVSpecialStrFilterViewController : public ZVViewController,
                                         protected ScreenServices,
                                         public JVRoutable,
                                         public pf::TableViewDataSource,
                                         public pf::TableViewDelegate,
                                         public pf::TextFieldDelegate {
public:
    void applyRouteParameters(const pf::Dictionary& parameters) override;
    void setIsTopic(bool on) { isTopic_ = on; }
    bool isTopic() const { return isTopic_; }
    void setDelegate(std::weak_ptr<SpecialStrFilterDelegate> d) { delegate_ = std::move(d); }

    // The names of `all` (HanziAndPinYinModel) that contain the text in their Chinese, initials or
    // full pinyin, ignoring case; all of them for an empty text.
    static pf::Array filter(const pf::Array& all, const std::string& text);
    // "#name# " or "*name* ".
    static std::string wrapped(const std::string& name, bool topic);

    // ---- Layout ------------------------------------------------------------------------------
    void viewDidLoad() override;

    // ---- Actions -----------------------------------------------------------------------------
    void searchText();
    void searchResult();
    void clearSearchText();
    void backPressed();

    // ---- Table callbacks ---------------------------------------------------------------------
    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override;
    void didSelectRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) override;
    void scrollViewDidScroll(pf::ScrollView&) override;
    bool textFieldShouldReturn(pf::TextField&) override;

    const pf::Ref<pf::TextField>& searchTextField() const { return searchTextField_; }
    const pf::Ref<pf::TableView>& tableView() const { return aTableView_; }
    const pf::Ref<pf::Button>& clearBtn() const { return clearBtn_; }
    const pf::Array& resultArray() const { return resultArray_; }

private:
    bool isTopic_ = false;
    std::weak_ptr<SpecialStrFilterDelegate> delegate_;
    pf::Array allArray_, resultArray_;
    pf::Ref<pf::TextField> searchTextField_;
    pf::Ref<pf::TableView> aTableView_;
    pf::Ref<pf::Button> clearBtn_;
    bool closing_ = false;
};
