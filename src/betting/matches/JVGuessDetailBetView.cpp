/*
 * Lays out two or three equal columns across 320 points. Each column has a bet button above three
 * centred labels, and the block also holds a "betting stopped" state view and two hidden captions.
 * The constructor builds the views. configView applies theme colours, fonts and button images
 * chosen by each button's position. fill writes one match's option data into the columns and shows
 * either the buttons or the state view, depending on the match status. Screen order and data order
 * differ: the columns run host, draw, away from left to right, while button() and fill use 0 host,
 * 1 away, 2 draw.
 */
#include "betting/matches/JVGuessDetailBetView.h"

#include "model/BetItem.h"
#include "pf/foundation/Text.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"

JVGuessDetailBetView::JVGuessDetailBetView(size_t columns) : pf::View(pf::Rect(0, 0, 320, kHeight)) {
    // Two columns are 160 points wide; three are about 106.7.
    const float w = 320.f / float(columns);
    // Column order on screen: host, draw (three-way only), away.
    auto column = [&](size_t i, pf::Ref<pf::Button>& button, pf::Ref<pf::Label>& count, pf::Ref<pf::Label>& points,
                      pf::Ref<pf::Label>& rate) {
        const float x = w * float(i);
        // Each button is inset 8 points from its column edges, so the two-column host button spans
        // x 8 to 152.
        button = pf::make<pf::Button>(pf::Rect(x + 8, 4, w - 16, 32));
        // A long team name shrinks inside the border instead of running into it.
        button->setContentEdgeInsets(kTitleInsets);
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        count = pf::make<pf::Label>(pf::Rect(x, 42, w, 14));
        points = pf::make<pf::Label>(pf::Rect(x, 58, w, 14));
        rate = pf::make<pf::Label>(pf::Rect(x, 76, w, 20));
        for (const auto& l : {count, points, rate}) {
            l->setTextAlignment(pf::TextAlignment::Center);
            l->setBackgroundColor(pf::Color::clear());
            addSubview(l);
        }
        addSubview(button);
    };
    column(0, hostTeamButton_, hostTeamCountLabel_, hostTeamPointsLabel_, hostRateLabel_);
    if (columns == 3) column(1, drawButton_, drawCountLabel_, drawPointsLabel_, drawRateLabel_);
    // columns - 1 puts the away side in the last column: column 1 of two or column 2 of three.
    column(columns - 1, awayTeamButton_, awayTeamCountLabel_, awayTeamPointsLabel_, awayRateLabel_);
    // The state view covers the top 40 points, where the buttons sit. fill shows it only while the
    // buttons are hidden.
    statusView_ = pf::make<pf::View>(pf::Rect(0, 0, 320, 40));
    auto closed = pf::make<pf::Label>(pf::Rect(0, 8, 320, 24));
    closed->setText("已停止投注");
    closed->setTextAlignment(pf::TextAlignment::Center);
    closed->setBackgroundColor(pf::Color::clear());
    closed->setTextColor(pf::Color::rgb(150, 150, 150));
    statusView_->addSubview(closed);
    addSubview(statusView_);
    countCaption_ = pf::make<pf::Label>(pf::Rect(4, 42, 40, 14));
    countCaption_->setTag(kCountCaption);
    pointsCaption_ = pf::make<pf::Label>(pf::Rect(4, 58, 40, 14));
    pointsCaption_->setTag(kPointsCaption);
    countCaption_->setText("人数");
    pointsCaption_->setText("积分");
    // The column texts carry their own units ("人", "积分"); the captions stay out of sight so
    // they never cover the host column.
    for (const auto& l : {countCaption_, pointsCaption_}) {
        l->setBackgroundColor(pf::Color::clear());
        l->setHidden(true);
        addSubview(l);
    }
}

pf::Ref<JVGuessDetailBetView> JVGuessDetailBetView::blockForOptions(size_t options) {
    if (options != 2 && options != 3) return nullptr;
    return pf::make<JVGuessDetailBetView>(options);
}

pf::Ref<pf::Button> JVGuessDetailBetView::button(int32_t index) const {
    // On a two-way block drawButton_ is null, so index 2 gives null. Any index outside 0 to 2 also
    // gives null.
    return index == 0 ? hostTeamButton_ : (index == 1 ? awayTeamButton_ : (index == 2 ? drawButton_ : nullptr));
}

void JVGuessDetailBetView::selectButton(int32_t index) {
    // Every button whose index differs from the argument is deselected, so -1 leaves none
    // selected. Missing buttons are skipped.
    for (int32_t i = 0; i < 3; ++i)
        if (auto b = button(i)) b->setSelected(i == index);
}

void JVGuessDetailBetView::configView() {
    ThemeManager& theme = themeManager();
    for (const auto& l : {hostTeamCountLabel_, hostTeamPointsLabel_, drawCountLabel_, drawPointsLabel_,
                          awayTeamCountLabel_, awayTeamPointsLabel_})
        ThemedText::styleLabel(l, "kGuessDetailParticipateDateTextColor", "kGuessDetailParticipateDateTextSize");
    for (const auto& l : {countCaption_, pointsCaption_})
        ThemedText::styleLabel(l, "kGuessDetailParticipateSortTextColor", "kGuessDetailParticipateSortTextSize");
    for (const auto& l : {hostRateLabel_, drawRateLabel_, awayRateLabel_})
        ThemedText::styleLabel(l, "kGuessDetailStopBetOddsTextColor", "kGuessDetailStopBetOddsTextSize");
    // The block counts as three-way exactly when a draw button was built.
    const bool threeWay = drawButton_ != nullptr;
    for (int32_t i = 0; i < 3; ++i) {
        auto b = button(i);
        if (!b) continue;
        b->setTitleColor(theme.getColorDicWithKey("kGuessCenterGuessButtonTextColor"), pf::Control::StateNormal);
        b->setTitleColor(pf::Color::white(), pf::Control::StateSelected);
        // The image name combines the layout with the button's screen position: the host button is
        // on the left, the draw in the middle, the away on the right. On a two-column block, for
        // example, the away button loads button_guess_2col_right, and its selected state uses the
        // same name with _highlighted added.
        const char* part = i == 0 ? "left" : (i == 2 ? "middle" : "right");
        std::string name = pf::format("button_guess_%s_%s", threeWay ? "3col" : "2col", part);
        if (auto image = theme.themedImageNamed(name))
            b->setBackgroundImage(image->resizable({3, 3, 3, 3}), pf::Control::StateNormal);
        if (auto image = theme.themedImageNamed(name + "_highlighted"))
            b->setBackgroundImage(image->resizable({3, 3, 3, 3}), pf::Control::StateSelected);
    }
}

void JVGuessDetailBetView::fill(const BetMatch& match) {
    // Only status 2 shows the buttons; any other status hides them and shows the state view
    // instead.
    const bool open = match.status() == 2;
    const auto& items = match.betItems();
    struct Column {
        pf::Ref<pf::Button> button;
        pf::Ref<pf::Label> count, points, rate;
        size_t option;
    };
    const Column columns[] = {{hostTeamButton_, hostTeamCountLabel_, hostTeamPointsLabel_, hostRateLabel_, 0},
                              {awayTeamButton_, awayTeamCountLabel_, awayTeamPointsLabel_, awayRateLabel_, 1},
                              {drawButton_, drawCountLabel_, drawPointsLabel_, drawRateLabel_, 2}};
    statusView_->setHidden(open);
    for (const auto& c : columns) {
        if (!c.button) continue;
        // An option missing from items leaves that column's texts as they were, but its button is
        // still shown or hidden by status.
        auto item = items && c.option < items->size() ? (*items)[c.option] : nullptr;
        c.button->setHidden(!open);
        if (item) {
            c.button->setTitle(pf::format("%s %s", item->title().c_str(), item->rate().c_str()),
                               pf::Control::StateNormal);
            // A count of 12 reads "12人", and the points read as a 64-bit number followed by "积分".
            c.count->setText(pf::format("%d人", item->joinCount()));
            c.points->setText(pf::format("%lld积分", (long long)item->points()));
            c.rate->setText(pf::format("赔率:%s", item->rate().c_str()));
        }
    }
}
