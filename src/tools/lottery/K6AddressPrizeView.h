// A prize that needs the winner's details: a small form of the result's address entries (free
// text, mobile number, game account as an e-mail address, delivery address) with a submit
// button, 133 + 37 a row high. An entry whose text runs past one line grows, wrapped, up to
// kMostEntryLines lines, moving the rows below it, the button and the view's bottom down.
// Submitting validates the entries in row order and hands the accepted ones, with the first
// rejection's message, to the delegate; the view shows nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pf/ui/Button.h"
#include "pf/ui/TextView.h"
#include "tools/lottery/K6BasePrizeView.h"

class K6AddressPrizeView : public K6BasePrizeView, public pf::TextViewDelegate {
public:
    // A delivery address is detailed from 10 characters on (UTF-16 units). A full address with
    // province, city, district, street, building and room runs to 30 or 40; 100 leaves room for
    // any real one while keeping a pasted page out of the prize's record.
    static constexpr int64_t kShortestAddress = 10;
    static constexpr int64_t kLongestAddress = 100;
    // An entry grows to three lines at most, so a three-row form still ends on the screen. A
    // longer text follows the caret while it is typed.
    static constexpr int kMostEntryLines = 3;

    static pf::Ref<K6AddressPrizeView> viewWithPrize(const pf::Ref<K6LotteryResult>& result);
    using K6BasePrizeView::K6BasePrizeView;

    void submitButtonPressed();
    // The message for an entry of the type, none when it is accepted.
    static std::optional<std::string> validate(const K6LotteryAddress& address, const std::string& text);
    static bool isPureInt(const std::string& text);
    static bool isValidEmail(const std::string& text);

    const std::vector<pf::Ref<pf::TextView>>& entries() const { return entries_; }
    const pf::Ref<pf::Button>& submitButton() const { return submitButton_; }

    void layoutSubviews() override;
    // pf::TextViewDelegate: an address stops at its longest; a changed entry lays the rows out.
    bool textViewShouldChangeText(pf::TextView& view, pf::Range range, const std::string& replacement) override;
    void textViewDidChange(pf::TextView& view) override;

private:
    struct Row {
        pf::Ref<pf::Label> name;
        pf::Ref<pf::ImageView> field;
    };
    // Places the rows, the button and the view's bottom for the entries' current line counts.
    void layoutRows();
    // The lines an entry shows for its text, 1 to kMostEntryLines.
    static int shownLines(const pf::TextView& entry);

    std::vector<Row> rows_;
    std::vector<pf::Ref<pf::TextView>> entries_;
    pf::Ref<pf::Button> submitButton_;
};
