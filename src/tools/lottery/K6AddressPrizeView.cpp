#include "tools/lottery/K6AddressPrizeView.h"

#include <algorithm>
#include <cctype>

#include "pf/foundation/Regex.h"
#include "pf/foundation/Text.h"
#include "pf/ui/Screen.h"
#include "ui/UIImageCustomDir.h"

pf::Ref<K6AddressPrizeView> K6AddressPrizeView::viewWithPrize(const pf::Ref<K6LotteryResult>& result) {
    if (!result) return nullptr;
    const auto& addresses = result->addresses();
    const size_t n = addresses ? addresses->size() : 0;
    const float height = 133 + 37 * float(n);
    auto view = pf::make<K6AddressPrizeView>(pf::Rect(0, 0, pf::Screen::main().bounds().size.width, height));
    view->setLotteryResult(result);
    view->setBackgroundColor(pf::Color::clear());
    view->addPrizeHead("lotteryMsgSmile");
    float fieldX = 0;
    for (size_t k = 0; k < n; ++k) {
        const auto& address = (*addresses)[k];
        const std::string name = (address ? address->addressName() : std::string()) + ":";
        const float w = measure(name, view->font("kLotteryContentTextSize")).width;
        view->addSubview(view->label({108, 95 + 39 * float(k), w + 5, 18}, name, "kLotteryPromptTextColor",
                                     "kLotteryContentTextSize"));
        fieldX = 116 + w;
        // A long entry name leaves a narrower field rather than one running off the screen.
        const float fieldWidth = std::clamp(view->frame().size.width - 4 - fieldX, 40.f, 137.f);
        view->addSubview(panel("lotteryEnterBg", {fieldX, 95 + 37 * float(k), fieldWidth, 25}));
        auto entry = pf::make<pf::TextView>(pf::Rect(fieldX, 95 + 37 * float(k), fieldWidth, 23));
        entry->setBackgroundColor(pf::Color::clear());
        entry->setFont(pf::Font::systemFont(14));
        // A field is one line high: the usual 8-point insets would push the text out of it.
        entry->setTextContainerInset(pf::EdgeInsets{2, 0, 1, 0});
        view->addSubview(entry);
        view->entries_.push_back(entry);
    }
    auto submit = pf::make<pf::Button>(pf::Rect(fieldX, height - 36, 75, 25));
    submit->setBackgroundImage(CustomDir::imageWithFileName("lotteryButtonBig", pf::EdgeInsets{5, 5, 5, 5}),
                               pf::Control::StateNormal);
    submit->setTitle("提交", pf::Control::StateNormal);
    submit->addTarget(pf::Action(view, &K6AddressPrizeView::submitButtonPressed), pf::Control::TouchUpInside);
    view->addSubview(submit);
    view->submitButton_ = submit;
    return view;
}

bool K6AddressPrizeView::isPureInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i > digits && i == text.size();
}

bool K6AddressPrizeView::isValidEmail(const std::string& text) {
    // The whole text must match: "$" would also let a trailing line end through.
    static const auto pattern = pf::Regex::compile("^[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}\\z");
    return pattern && pattern->firstMatch(text).has_value();
}

std::optional<std::string> K6AddressPrizeView::validate(const K6LotteryAddress& address, const std::string& text) {
    const int64_t length = pf::text::utf16Length(text);
    switch (address.type()) {
        case 0:
            if (length < address.minLength() || length > address.maxLength())
                return "请填写详细" + address.addressName();
            return std::nullopt;
        case 1:
            if (length != 11 || !isPureInt(text)) return std::string("手机号码格式错误");
            return std::nullopt;
        case 2:
            if (text.empty() || !isValidEmail(text)) return std::string("游戏账号格式错误");
            return std::nullopt;
        case 3:
            if (text.empty() || length > 10) return std::string("请填写详细收件地址");
            return std::nullopt;
        default: return std::nullopt;
    }
}

void K6AddressPrizeView::submitButtonPressed() {
    std::vector<pf::Ref<K6LotteryAddress>> accepted;
    std::optional<std::string> message;
    const auto& addresses = lotteryResult_ ? lotteryResult_->addresses() : nullptr;
    const size_t n = addresses ? std::min(addresses->size(), entries_.size()) : 0;
    for (size_t k = 0; k < n; ++k) {
        const auto& address = (*addresses)[k];
        if (!address) continue;
        const std::string text = entries_[k]->text();
        message = validate(*address, text);
        if (message) break;
        address->setContent(text);
        accepted.push_back(address);
    }
    if (auto delegate = delegate_.lock()) delegate->submitAddressInfoWithAddresses(accepted, message);
}
