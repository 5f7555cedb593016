// A prize that needs the winner's details: a small form of the result's address entries (free
// text, mobile number, game account as an e-mail address, delivery address) with a submit
// button, 133 + 37 a row high. Submitting validates the entries in row order and hands the
// accepted ones, with the first rejection's message, to the delegate; the view shows nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pf/ui/Button.h"
#include "pf/ui/TextView.h"
#include "tools/lottery/K6BasePrizeView.h"

class K6AddressPrizeView : public K6BasePrizeView {
public:
    static pf::Ref<K6AddressPrizeView> viewWithPrize(const pf::Ref<K6LotteryResult>& result);
    using K6BasePrizeView::K6BasePrizeView;

    void submitButtonPressed();
    // The message for an entry of the type, none when it is accepted.
    static std::optional<std::string> validate(const K6LotteryAddress& address, const std::string& text);
    static bool isPureInt(const std::string& text);
    static bool isValidEmail(const std::string& text);

    const std::vector<pf::Ref<pf::TextView>>& entries() const { return entries_; }
    const pf::Ref<pf::Button>& submitButton() const { return submitButton_; }

private:
    std::vector<pf::Ref<pf::TextView>> entries_;
    pf::Ref<pf::Button> submitButton_;
};
