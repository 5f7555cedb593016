/*
 * Builds and sizes two detail rows: a game panel (icon, name, type and size, overall score, three
 * star ratings, and a price button beside a struck original price) and a single tappable tool row.
 * cellWithBlock dequeues a cell, fills it from the block and places the panel or row below the
 * text laid out by layoutText. The height functions reject the same blocks that cellWithBlock
 * rejects. Button taps send an index taken from the button's tag to the delegate, if it is still
 * alive.
 */
#include "detail/blocks/JVGameAndToolInfoBlockCells.h"

#include <cmath>
#include <cstdio>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "model/GameInfoBlock.h"
#include "model/JVTool.h"
#include "model/ToolInfoBlock.h"
#include "timeline/TimelineTheme.h"
#include "ui/ImageHelpers.h"

namespace {

// Formats a price given in hundredths as yuan with two decimals: 1299 gives "¥12.99元".
std::string yuan(int32_t hundredths) {
    char text[48];
    std::snprintf(text, sizeof text, "¥%.2f元", double(hundredths) / 100.0);
    return text;
}

// Every label here gets a clear background so the panel's background image shows through.
pf::Ref<pf::Label> label(const pf::Rect& frame) {
    auto l = pf::make<pf::Label>(frame);
    l->setBackgroundColor(pf::Color::clear());
    return l;
}

}  // namespace

// ---- Game -------------------------------------------------------------------------------------------------

JVGameInfoBlockCell::JVGameInfoBlockCell() : JVInfoBlockCell(kReuseIdentifier) {
    contentLabel();
    // The panel is a fixed 100 high; its y is reset to the end of the text on each fill that has a
    // game name.
    gameView_ = pf::make<pf::View>(pf::Rect(kColumnX, kTopMargin, kColumnWidth, 100));
    gameBGImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, kColumnWidth, 100));
    gameIconBGImageView_ = pf::make<pf::ImageView>(pf::Rect(9, 9, 61, 62));
    gameIconImageView_ = pf::make<pf::ImageView>(pf::Rect(11, 11, 57, 58));
    gameTitleLabel_ = label(pf::Rect(78, 8, 130, 18));
    gameDescLabel_ = label(pf::Rect(78, 28, 130, 14));
    gameScoreLabel_ = label(pf::Rect(78, 44, 130, 14));
    avScoreLabel_ = label(pf::Rect(78, 62, 40, 12));
    avScoreLabel_->setText("音画");
    opScoreLabel_ = label(pf::Rect(78, 74, 40, 12));
    opScoreLabel_->setText("操作");
    plScoreLabel_ = label(pf::Rect(78, 86, 40, 12));
    plScoreLabel_->setText("耐玩");
    // Each star view sits beside its caption, 12 apart in y like the captions.
    avStarView_ = pf::make<JVStarView>(pf::Rect(110, 63, 58, 10));
    opStarView_ = pf::make<JVStarView>(pf::Rect(110, 75, 58, 10));
    plStarView_ = pf::make<JVStarView>(pf::Rect(110, 87, 58, 10));
    // The original price and a 1-point line across its middle; cellWithBlock shows or hides them
    // together.
    gameOriginalPriceLabel_ = label(pf::Rect(212, 14, 70, 14));
    gameOriginalPriceLabel_->setTextAlignment(pf::TextAlignment::Center);
    gameOriginalPriceLabelLine_ = pf::make<pf::ImageView>(pf::Rect(217, 20, 60, 1));
    gameButton_ = pf::make<pf::Button>(pf::Rect(212, 34, 70, 30));
    for (const auto& v : std::initializer_list<pf::Ref<pf::View>>{
             gameBGImageView_, gameIconBGImageView_, gameIconImageView_, gameTitleLabel_, gameDescLabel_,
             gameScoreLabel_, avScoreLabel_, opScoreLabel_, plScoreLabel_, avStarView_, opStarView_, plStarView_,
             gameOriginalPriceLabel_, gameOriginalPriceLabelLine_, gameButton_})
        gameView_->addSubview(v);
    contentView()->addSubview(gameView_);
}

// Clamps to 100, turns anything not above 0 into 0, divides by 20 and rounds the fraction: from
// 0.25 to 0.75 it becomes a half, above 0.75 it rounds up, below 0.25 it rounds down. Examples: 87
// gives 4.35 and so 4.5; 98 gives 4.9 and so 5; 104 is clamped and gives 5.
float JVGameInfoBlockCell::fiveGrade(float grade) {
    const float s = std::min(grade, 100.f);
    const float x = s > 0 ? s / 20 : 0;
    const float f = std::floor(x), r = x - f;
    if (r >= 0.25f && r <= 0.75f) return f + 0.5f;
    if (r > 0.75f) return f + 1;
    return f;
}

float JVGameInfoBlockCell::heightWithBlock(const pf::Ref<InfoBlock>& block) {
    auto game = pf::cast<GameInfoBlock>(block);
    // A block that is not a game gets zero; otherwise the shared rule gets whether there is a game
    // name and the panel's height of 100.
    return game ? commonHeight(*game, !game->gameTitle().empty(), 100) : 0;
}

pf::Ref<JVGameInfoBlockCell> JVGameInfoBlockCell::cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table) {
    auto game = pf::cast<GameInfoBlock>(block);
    if (!game) {
        ZVLogError("block type is wrong: GameInfoBlock");
        return nullptr;
    }
    auto cell = dequeue<JVGameInfoBlockCell>(table, kReuseIdentifier);
    // A reused cell keeps its button target, so the target is added only on the first fill.
    if (!cell->wired_) {
        cell->wired_ = true;
        cell->gameButton_->addTarget(pf::Action(cell, &JVGameInfoBlockCell::gameButtonPressed),
                                     pf::Control::TouchUpInside);
    }
    const float y = cell->layoutText(*game);
    // Without a name only the text is laid out; heightWithBlock passes false for the same case.
    if (game->gameTitle().empty()) {
        ZVLogError("没有游戏名称?");
        return cell;
    }
    cell->gameBGImageView_->setImage(TimelineTheme::image("guess_cell_bg"));
    cell->gameIconBGImageView_->setImage(TimelineTheme::image("home_gameBorder"));
    JVAvatar::setNewsGameAvatar(cell->gameIconImageView_, game->imageUrl());
    cell->gameTitleLabel_->setText(game->gameTitle());
    cell->gameTitleLabel_->setFont(TimelineTheme::font("kPageRelatedGameNameSize"));
    TimelineTheme::colorLabel(*cell->gameTitleLabel_, "kPageRelatedGameNameColor");
    char text[160];
    // The size in bytes is shown in MiB with one decimal (5242880 gives 5.0); the total grade is
    // in tenths (85 gives 8.5).
    std::snprintf(text, sizeof text, "%s|大小:%.1fM", game->gameType().c_str(), double(game->size()) / 1048576.0);
    cell->gameDescLabel_->setText(text);
    std::snprintf(text, sizeof text, "综合评分: %.1f分", double(game->gradeTotal()) / 10.0);
    cell->gameScoreLabel_->setText(text);
    for (const auto& l : {cell->gameDescLabel_, cell->gameScoreLabel_}) {
        l->setFont(TimelineTheme::font("kPageRelatedGameInfoSize"));
        TimelineTheme::colorLabel(*l, "kPageRelatedGameInfoColor");
    }
    for (const auto& l : {cell->avScoreLabel_, cell->opScoreLabel_, cell->plScoreLabel_}) {
        l->setFont(TimelineTheme::font("kPageRelatedGameInfoGradeSize"));
        TimelineTheme::colorLabel(*l, "kPageRelatedGameInfoColor");
    }
    cell->avStarView_->setScore(fiveGrade(float(game->gradeVoice())));
    cell->opStarView_->setScore(fiveGrade(float(game->gradeOperation())));
    cell->plStarView_->setScore(fiveGrade(float(game->gradePlayability())));
    auto& button = *cell->gameButton_;
    button.setBackgroundImage(TimelineTheme::stretchable("button", pf::EdgeInsets{0, 4, 0, 4}),
                              pf::Control::StateNormal);
    button.setBackgroundImage(TimelineTheme::stretchable("button_highlighted", pf::EdgeInsets{0, 4, 0, 4}),
                              pf::Control::StateHighlighted);
    button.setTitleColor(pf::Color::white(1), pf::Control::StateNormal);
    button.setTitleShadowColor(pf::Color::white(0, 0.25f), pf::Control::StateNormal);
    button.titleLabel()->setShadowOffset(pf::Size(0, 1));
    // The current price is the default title; the install state and pay type below may replace it.
    button.setTitle(yuan(game->price()), pf::Control::StateNormal);
    const pf::Rect g = cell->gameView_->frame();
    cell->gameView_->setFrame(pf::Rect(g.origin.x, y, g.size.width, g.size.height));
    cell->gameOriginalPriceLabel_->setFont(TimelineTheme::font("kPageRelatedGamePriceSize"));
    TimelineTheme::colorLabel(*cell->gameOriginalPriceLabel_, "kPageRelatedGamePriceColor");
    cell->gameOriginalPriceLabel_->setText(yuan(game->originalPrice()));
    cell->gameOriginalPriceLabelLine_->setImage(TimelineTheme::image("home_gamePriceLine"));
    // fullPrice decides whether the struck original price shows. An installed game and pay types 0
    // and 1 hide it; 2, 3 and any unknown type leave it shown. Example: type 3 with price 600 and
    // original 1200 shows a "¥6.00元" button beside a struck "¥12.00元".
    bool fullPrice = true;
    if (game->isInstalled()) {
        fullPrice = false;
        button.setTitle(std::string("打开"), pf::Control::StateNormal);
    } else {
        switch (game->payType()) {
            case 0:
                fullPrice = false;
                button.setTitle(std::string("免费"), pf::Control::StateNormal);
                break;
            case 1:
                fullPrice = false;
                // Type 1 puts the original price on the button itself, so the separate label is
                // hidden.
                button.setTitle(yuan(game->originalPrice()), pf::Control::StateNormal);
                break;
            case 2: button.setTitle(std::string("限免"), pf::Control::StateNormal); break;
            case 3: break;
            default:
                ZVLogError("未知的游戏价格状态:%d", game->payType());
                button.setTitle(std::string("打开"), pf::Control::StateNormal);
                break;
        }
    }
    cell->gameOriginalPriceLabel_->setHidden(!fullPrice);
    cell->gameOriginalPriceLabelLine_->setHidden(!fullPrice);
    return cell;
}

void JVGameInfoBlockCell::gameButtonPressed(pf::Ref<pf::Object> sender) {
    auto button = pf::cast<pf::Button>(sender);
    // The index is the button's tag, or 0 when the sender is not a button.
    if (auto d = lockedDelegate()) d->gameButtonDidClickAtIndex(button ? int32_t(button->tag()) : 0, *this);
}

// ---- Tool -------------------------------------------------------------------------------------------------

float JVToolInfoBlockCell::heightWithBlock(const pf::Ref<InfoBlock>& block) {
    auto tool = pf::cast<ToolInfoBlock>(block);
    // Only a type 100 block that has a tool gets a row; the same checks make cellWithBlock return
    // null. Empty text gives 71, otherwise textHeight plus 81.
    if (!tool || tool->blockType() != 100 || !tool->tool()) return 0;
    return tool->text().empty() ? 71 : tool->textHeight() + 81;
}

pf::Ref<pf::View> JVToolInfoBlockCell::viewWithTool(const pf::Ref<JVTool>& tool, int32_t index,
                                                    const pf::Ref<JVToolInfoBlockCell>& cell) {
    // One row of 290 by 60. The button fills it, carries index as its tag and sends its taps to
    // the cell's toolButtonPressed.
    auto view = pf::make<pf::View>(pf::Rect(0, 0, 290, 60));
    auto button = pf::Button::buttonWithType(pf::Button::Type::Custom);
    button->setFrame(view->bounds());
    button->setBackgroundColor(pf::Color::clear());
    button->setBackgroundImage(TimelineTheme::image("guess_cell_bg"), pf::Control::StateNormal);
    button->setBackgroundImage(TimelineTheme::image("guess_cell_bg_highlighted"), pf::Control::StateHighlighted);
    button->setTag(index);
    button->addTarget(pf::Action(cell, &JVToolInfoBlockCell::toolButtonPressed), pf::Control::TouchUpInside);
    view->addSubview(button);
    auto border = pf::make<pf::ImageView>(pf::Rect(10, 11, 35, 37));
    border->setImage(TimelineTheme::image("home_toolBorder"));
    auto icon = pf::make<pf::ImageView>(pf::Rect(11, 13, 33, 33));
    // A null tool gives an empty icon URL, name and description.
    JVAvatar::setNewsToolAvatar(icon, tool ? tool->imageUrl() : std::string());
    auto name = label(pf::Rect(50, 11, 220, 16));
    TimelineTheme::colorLabel(*name, "kPageRelatedGuessLeagueColor");
    name->setFont(TimelineTheme::systemFont("kTimelineContentSize"));
    name->setText(tool ? tool->name() : std::string());
    auto desc = label(pf::Rect(50, 30, 180, 20));
    desc->setFont(TimelineTheme::systemFont("kPageRelatedGuessLeagueSize"));
    TimelineTheme::colorLabel(*desc, "kPageRelatedGuessTeamColor");
    desc->setText(tool ? tool->briefDesc() : std::string());
    auto arrow = pf::make<pf::ImageView>(pf::Rect(270, 25, 10, 15));
    arrow->setImage(TimelineTheme::image("public_iconArrow"));
    // Only the button takes touches: a tap anywhere on the row is the button's.
    for (const auto& v : std::initializer_list<pf::Ref<pf::View>>{border, icon, name, desc, arrow}) {
        v->setUserInteractionEnabled(false);
        view->addSubview(v);
    }
    return view;
}

pf::Ref<JVToolInfoBlockCell> JVToolInfoBlockCell::cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table) {
    auto tool = pf::cast<ToolInfoBlock>(block);
    if (!tool || tool->blockType() != 100 || !tool->tool()) return nullptr;
    auto cell = dequeue<JVToolInfoBlockCell>(table, kReuseIdentifier);
    const float y = cell->layoutText(*tool);
    // A reused cell still holds its earlier tool's row and line; they are removed before the new
    // ones are added.
    if (cell->rowView_) cell->rowView_->removeFromSuperview();
    if (cell->separator_) cell->separator_->removeFromSuperview();
    // A block has one tool, so its index here is always 0.
    cell->rowView_ = viewWithTool(tool->tool(), 0, cell);
    cell->rowView_->setFrame(pf::Rect(kColumnX, y, 290, 60));
    cell->contentView()->addSubview(cell->rowView_);
    // A 1-point separator directly under the 60-high row.
    auto line = pf::make<pf::ImageView>(pf::Rect(kColumnX, y + 60, 290, 1));
    line->setImage(TimelineTheme::image("line_related"));
    cell->separator_ = line;
    cell->contentView()->addSubview(line);
    return cell;
}

void JVToolInfoBlockCell::toolButtonPressed(pf::Ref<pf::Object> sender) {
    auto button = pf::cast<pf::Button>(sender);
    if (auto d = lockedDelegate()) d->toolDidClickAtIndex(button ? int32_t(button->tag()) : 0, *this);
}
