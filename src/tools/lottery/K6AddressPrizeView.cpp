/*
 * Builds the address prize form and keeps it in step with its entries. viewWithPrize lays out one
 * row per address of the result (a name label, a field panel and a text entry) plus the submit
 * button, and keeps rows_ and entries_ at the same indices as the result's addresses. Each edit
 * passes textViewShouldChangeText, which caps delivery addresses, and then textViewDidChange,
 * which reflows the rows by their shown lines. On submit, validate checks each entry by its
 * address type, and the delegate receives whatever passed.
 */
#include "tools/lottery/K6AddressPrizeView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "pf/foundation/Regex.h"
#include "pf/foundation/Text.h"
#include "pf/ui/Screen.h"
#include "ui/UIImageCustomDir.h"

// Returns null without a result. The height starts at 133 plus 37 a row, so two addresses give
// 207; layoutRows later adds whatever the grown entries need.
pf::Ref<K6AddressPrizeView> K6AddressPrizeView::viewWithPrize(const pf::Ref<K6LotteryResult>& result) {
    if (!result) return nullptr;
    const auto& addresses = result->addresses();
    const size_t n = addresses ? addresses->size() : 0;
    const float height = 133 + 37 * float(n);
    auto view = pf::make<K6AddressPrizeView>(pf::Rect(0, 0, pf::Screen::main().bounds().size.width, height));
    view->setLotteryResult(result);
    view->setBackgroundColor(pf::Color::clear());
    view->addPrizeHead("lotteryMsgSmile");
    // The left edge of the last row's field. The submit button lines up under it, and it stays 0
    // when there are no addresses.
    float fieldX = 0;
    for (size_t k = 0; k < n; ++k) {
        const auto& address = (*addresses)[k];
        const std::string name = (address ? address->addressName() : std::string()) + ":";
        const float w = measure(name, view->font("kLotteryContentTextSize")).width;
        Row row;
        row.name = view->label({108, 95 + 39 * float(k), w + 5, 18}, name, "kLotteryPromptTextColor",
                               "kLotteryContentTextSize");
        view->addSubview(row.name);
        // The field starts 8 points right of the label's end (108 + w + 8).
        fieldX = 116 + w;
        // A long entry name leaves a narrower field rather than one running off the screen.
        const float fieldWidth = std::clamp(view->frame().size.width - 4 - fieldX, 40.f, 137.f);
        // On a 320-point screen, a name 60 wide puts the field at 176, and 320 - 4 - 176 = 140 is
        // clamped to 137; a name 200 wide would leave nothing and is raised to 40.
        row.field = panel("lotteryEnterBg", {fieldX, 95 + 37 * float(k), fieldWidth, 25});
        view->addSubview(row.field);
        // The entry sits at the panel's origin but is two points shorter, so the panel's bottom
        // edge shows below it.
        auto entry = pf::make<pf::TextView>(pf::Rect(fieldX, 95 + 37 * float(k), fieldWidth, 23));
        entry->setBackgroundColor(pf::Color::clear());
        entry->setFont(pf::Font::systemFont(14));
        // A field is one line high: the usual 8-point insets would push the text out of it.
        entry->setTextContainerInset(pf::EdgeInsets{2, 0, 1, 0});
        // The view itself handles the entry's edits; that is how addresses are capped and rows
        // regrow.
        entry->setDelegate(std::static_pointer_cast<pf::TextViewDelegate>(view));
        view->addSubview(entry);
        // rows_ and entries_ are pushed together, so index k of each, and of the result's
        // addresses, names the same row; layoutRows and submit rely on that.
        view->rows_.push_back(row);
        view->entries_.push_back(entry);
    }
    // The button sits at the last field's x and 36 above the bottom; layoutRows moves it down as
    // entries grow.
    auto submit = pf::make<pf::Button>(pf::Rect(fieldX, height - 36, 75, 25));
    submit->setBackgroundImage(CustomDir::imageWithFileName("lotteryButtonBig", pf::EdgeInsets{5, 5, 5, 5}),
                               pf::Control::StateNormal);
    submit->setTitle("提交", pf::Control::StateNormal);
    submit->addTarget(pf::Action(view, &K6AddressPrizeView::submitButtonPressed), pf::Control::TouchUpInside);
    view->addSubview(submit);
    view->submitButton_ = submit;
    return view;
}

// ---- Growing entries -----------------------------------------------------------------------------

int K6AddressPrizeView::shownLines(const pf::TextView& entry) {
    // Measures the height the text needs at the entry's width, removes the insets and divides by
    // the line height, rounded. For example, a text needing 20 points with insets 2 and 1 and a
    // 17-point line counts as 1 line. An empty entry still counts as 1.
    const pf::EdgeInsets inset = entry.textContainerInset();
    const float textHeight = entry.sizeThatFits({entry.frame().size.width, 0}).height - inset.top - inset.bottom;
    const int lines = int(std::lround(textHeight / entry.font().lineHeight()));
    return std::clamp(lines, 1, kMostEntryLines);
}

void K6AddressPrizeView::layoutRows() {
    float below = 0;  // what the entries above have grown by
    for (size_t k = 0; k < rows_.size(); ++k) {
        const auto& entry = entries_[k];
        // Each extra line adds a whole line height, rounded up: an entry at 2 lines with a
        // 16.7-point line grows by 17.
        const float grown = float(shownLines(*entry) - 1) * std::ceil(entry->font().lineHeight());
        pf::Rect name = rows_[k].name->frame(), field = rows_[k].field->frame(), text = entry->frame();
        // Rows are placed from their starting positions plus the growth above them on every pass,
        // so repeated layouts never pile offsets up.
        name.origin.y = 95 + 39 * float(k) + below;
        field.origin.y = text.origin.y = 95 + 37 * float(k) + below;
        field.size.height = 25 + grown;
        text.size.height = 23 + grown;
        rows_[k].name->setFrame(name);
        rows_[k].field->setFrame(field);
        entry->setFrame(text);
        below += grown;
    }
    pf::Rect bounds = frame();
    // Same rule as viewWithPrize plus all growth: two rows with 17 grown give 133 + 74 + 17 = 224.
    bounds.size.height = 133 + 37 * float(rows_.size()) + below;
    setFrame(bounds);
    pf::Rect submit = submitButton_->frame();
    submit.origin.y = bounds.size.height - 36;
    submitButton_->setFrame(submit);
}

// Every layout pass reapplies the entries' line counts.
void K6AddressPrizeView::layoutSubviews() { layoutRows(); }

bool K6AddressPrizeView::textViewShouldChangeText(pf::TextView& view, pf::Range range, const std::string& replacement) {
    const auto& addresses = lotteryResult_ ? lotteryResult_->addresses() : nullptr;
    // Finds the edited entry's row. Only a row whose address has type 3 is capped; an edit in any
    // other entry is allowed.
    for (size_t k = 0; addresses && k < std::min(addresses->size(), entries_.size()); ++k) {
        if (entries_[k].get() != &view || !(*addresses)[k] || (*addresses)[k]->type() != 3) continue;
        // Length after the edit, in UTF-16 units. A 100-unit text with one unit replaced by two
        // would become 101 and is refused. An edit that does not lengthen the text passes even
        // above the cap, so an overlong text can still be shortened.
        const int64_t length = pf::text::utf16Length(view.text()) - range.length + pf::text::utf16Length(replacement);
        return length <= kLongestAddress || length <= pf::text::utf16Length(view.text());
    }
    return true;
}

// Each change reflows at once, so a wrapped line pushes the rows below down while typing.
void K6AddressPrizeView::textViewDidChange(pf::TextView&) { layoutRows(); }

// ---- Checks --------------------------------------------------------------------------------------

bool K6AddressPrizeView::isPureInt(const std::string& text) {
    // Accepts leading white space, one optional sign and at least one digit, with nothing after: "
    // +42" passes, while "-", "" and "4 2" do not.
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
    // The pattern is compiled once, on first use; if it failed to compile, every text is rejected.
    return pattern && pattern->firstMatch(text).has_value();
}

std::optional<std::string> K6AddressPrizeView::validate(const K6LotteryAddress& address, const std::string& text) {
    // Lengths are UTF-16 units, so a character outside the basic plane counts twice.
    const int64_t length = pf::text::utf16Length(text);
    switch (address.type()) {
        case 0:
            // Free text uses the bounds that the address itself carries.
            if (length < address.minLength() || length > address.maxLength())
                return "请填写详细" + address.addressName();
            return std::nullopt;
        case 1:
            // A mobile number must be exactly 11 units long and accepted by isPureInt.
            if (length != 11 || !isPureInt(text)) return std::string("手机号码格式错误");
            return std::nullopt;
        case 2:
            if (text.empty() || !isValidEmail(text)) return std::string("游戏账号格式错误");
            return std::nullopt;
        case 3:
            if (length < kShortestAddress || length > kLongestAddress) return std::string("请填写详细收件地址");
            return std::nullopt;
        // Any other type is accepted without a check.
        default: return std::nullopt;
    }
}

void K6AddressPrizeView::submitButtonPressed() {
    std::vector<pf::Ref<K6LotteryAddress>> accepted;
    std::optional<std::string> message;
    const auto& addresses = lotteryResult_ ? lotteryResult_->addresses() : nullptr;
    // Only rows present both in the result and on screen are read.
    const size_t n = addresses ? std::min(addresses->size(), entries_.size()) : 0;
    for (size_t k = 0; k < n; ++k) {
        const auto& address = (*addresses)[k];
        if (!address) continue;
        const std::string text = entries_[k]->text();
        message = validate(*address, text);
        // Checking stops at the first rejection. With three rows and the second wrong, only the
        // first is accepted and written; the third is neither checked nor written.
        if (message) break;
        // The accepted text is stored on the address before the delegate hears of it.
        address->setContent(text);
        accepted.push_back(address);
    }
    // Without a delegate the outcome goes nowhere; the view shows no message itself.
    if (auto delegate = delegate_.lock()) delegate->submitAddressInfoWithAddresses(accepted, message);
}
