// The prize views of the lottery's result screen: the base keeps the result and the delegate that
// hears a submitted details form. K6PrizeViewFactory picks the view for a result: nothing won
// (K6NothingPrizeView), a prize with lines to copy (K6TextPrizeView) or one that needs the
// winner's details (K6AddressPrizeView). Each view is laid out at (0, 0) with its own size.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/K6LotteryAddress.h"
#include "model/K6LotteryMeed.h"
#include "model/K6LotteryResult.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"
#include "ui/ScreenServices.h"

class K6BasePrizeViewDelegate {
public:
    virtual ~K6BasePrizeViewDelegate() = default;
    // The entries accepted in row order, and the message of the first rejected one (none when all passed).
    virtual void submitAddressInfoWithAddresses(const std::vector<pf::Ref<K6LotteryAddress>>& addresses,
                                                const std::optional<std::string>& errString) = 0;
};

class K6BasePrizeView : public pf::View, protected ScreenServices {
public:
    explicit K6BasePrizeView(const pf::Rect& frame) : pf::View(frame) {}

    const pf::Ref<K6LotteryResult>& lotteryResult() const { return lotteryResult_; }
    void setLotteryResult(pf::Ref<K6LotteryResult> result) { lotteryResult_ = std::move(result); }
    void setDelegate(std::weak_ptr<K6BasePrizeViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // The size of a text on one line in the font it is drawn in, so a label sized by it never
    // cuts its own text off.
    static pf::Size measure(const std::string& text, const pf::Font& font);
    pf::Font font(const char* fontKey);
    // A picture stretched with 5-point caps.
    static pf::Ref<pf::ImageView> panel(const std::string& image, const pf::Rect& frame);
    pf::Ref<pf::Label> label(const pf::Rect& frame, const std::string& text, const char* colorKey, const char* fontKey);
    // The prize's face, title ("恭喜获得…") and description.
    void addPrizeHead(const std::string& face);

    // A prize's content lines follow the longer of its titles and values; a missing title or
    // value reads as empty, so a short list never cuts lines off nor is read past.
    static size_t lineCount(const K6LotteryMeed& meed);
    static std::string lineEntry(const pf::Array& list, size_t k);

protected:
    pf::Ref<K6LotteryResult> lotteryResult_;
    std::weak_ptr<K6BasePrizeViewDelegate> delegate_;
};
