/*
 * Shows the open games in a table, with an optional banner as an extra section 0. Once a banner is
 * set, every callback maps sections through isBannerSection. Non-banner rows come from the base
 * table's data source, plus its load-more row. setBanner reloads the table. setDataSource chooses
 * the separator header from banner_ as it stands at that moment, so setting the banner first keeps
 * the header in step.
 */
#include "betting/centre/JVTable_Game.h"

#include "betting/centre/JVCell_GameGuess.h"
#include "model/BetGame.h"
#include "pf/foundation/Text.h"
#include "pf/ui/NavigationController.h"
#include "ui/JVRouter.h"
#include "ui/JVUI.h"
#include "ui/JVWebViewController.h"
#include "ui/RemoteImage.h"
#include "ui/ThemeManager.h"

void JVTable_Game::additionInitialize() {
    tableView()->setBackgroundView(nullptr);
    setCanPullRefresh(true);
}

void JVTable_Game::setBanner(const pf::Ref<BetBanner>& banner) {
    banner_ = banner;
    // Clearing the banner does not restore a footer, and the separator header chosen by
    // setDataSource is left as it is.
    if (banner_) tableView()->setTableFooterView(nullptr);
    tableView()->reloadData();
}

void JVTable_Game::setDataSource(const pf::Array& rows) {
    if (!rows.empty() && !banner_) {
        // A one-point-high separator as wide as the table.
        auto line = pf::make<pf::ImageView>(pf::Rect(0, 0, tableView()->pf::View::frame().size.width, 1));
        line->setImage(themeManager().themedImageNamed("msg_seperateLine"));
        tableView()->setTableHeaderView(line);
    } else {
        tableView()->setTableHeaderView(nullptr);
    }
    JVTable_Base::setDataSource(rows);
}

int32_t JVTable_Game::numberOfSectionsInTableView(pf::TableView&) { return banner_ ? 2 : 1; }

int32_t JVTable_Game::numberOfRowsInSection(pf::TableView& table, int32_t section) {
    return isBannerSection(section) ? 1 : JVTable_Base::numberOfRowsInSection(table, section);
}

float JVTable_Game::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    return isBannerSection(indexPath.section) ? kBannerHeight : JVCell_GameGuess::kHeight;
}

pf::Ref<pf::TableViewCell> JVTable_Game::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    const float width = table.pf::View::frame().size.width;
    if (isBannerSection(indexPath.section)) {
        auto cell = table.dequeueReusableCell("bannercell");
        // The image view is built once per cell and found again by tag 1 on reuse. Its width is
        // the table width at creation.
        if (!cell) {
            cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, "bannercell");
            cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
            cell->setBackgroundColor(pf::Color::clear());
            auto image = pf::make<pf::ImageView>(pf::Rect(0, 0, width, kBannerHeight));
            image->setTag(1);
            cell->contentView()->addSubview(image);
        }
        // The placeholder image has the banner's size and shows until the remote image arrives.
        if (auto image = pf::cast<pf::ImageView>(cell->contentView()->viewWithTag(1)))
            RemoteImage::setImageWithURL(image, pf::Url(banner_->imageUrl()),
                                         JVUI::defaultImageOfSize({width, kBannerHeight}));
        return cell;
    }
    if (indexPath.row >= int32_t(dataSource().size())) return loadMoreCell(table);
    auto cell = pf::cast<JVCell_GameGuess>(table.dequeueReusableCell(JVCell_GameGuess::kReuseIdentifier));
    if (!cell) cell = pf::make<JVCell_GameGuess>();
    if (auto game = dataSource()[size_t(indexPath.row)].as<BetGame>()) cell->setGame(game);
    return cell;
}

void JVTable_Game::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    auto nav = pf::cast<pf::NavigationController>(navC().lock());
    if (isBannerSection(indexPath.section)) {
        // The activity URL is percent-encoded before it is parsed as a URL.
        std::string url = pf::text::percentEncode(banner_->activityUrl(), pf::text::AllowedCharacters::legacyUrl());
        if (nav) JVWebViewController::showWithUrl(pf::Url(url), nav);
        return;
    }
    // Rows past the data are the load-more row, which the base table handles.
    if (indexPath.row >= int32_t(dataSource().size())) return JVTable_Base::didSelectRowAtIndexPath(table, indexPath);
    pf::Dictionary parameters{{"game", dataSource()[size_t(indexPath.row)]}};
    // The banner goes along only when one is set.
    if (banner_) parameters.set("banner", pf::Value(banner_));
    if (nav) JVRouter::shared()->openScreen("JVGuessListViewController", parameters, nav, JVRouter::Presentation::Push);
}
