/*
 * Shows one topic's discussions as a page-numbered timeline, with a header built from the topic
 * the server returns. A factory or the route sets the topic's id, name or object, and viewDidLoad
 * builds the list and the bottom join bar, then asks for page 1. loadMoreData sends the request,
 * and dataReturn takes each final result: it either shows the placeholder or rebuilds the header,
 * moves currPage_ on and passes the rows to addToTable. currPage_, isPullRefresh_ and t_ link
 * these steps: a pull-to-refresh resets the page to 1 and makes the next result replace the rows
 * instead of appending.
 */
#include <algorithm>
#include <cmath>

#include "timeline/JVSquareHotTopic_InfoListViewController.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "compose/SendInfosManager.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "model/ModelNotifications.h"
#include "model/Topic.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"
#include "ui/JVUI.h"
#include "ui/RemoteImage.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UINavigationItemJV.h"

// ---- Layout -------------------------------------------------------------------------------------------

pf::Ref<JVSquareHotTopic_InfoListViewController> JVSquareHotTopic_InfoListViewController::initWithTopicId(
    const std::string& topicId) {
    // Each factory sets only one of topicId_, topicName_ and topic_. topicName() and loadMoreData
    // fall back from one to another.
    auto screen = pf::make<JVSquareHotTopic_InfoListViewController>();
    screen->topicId_ = topicId;
    return screen;
}

pf::Ref<JVSquareHotTopic_InfoListViewController> JVSquareHotTopic_InfoListViewController::initWithTopicName(
    const std::string& name) {
    auto screen = pf::make<JVSquareHotTopic_InfoListViewController>();
    screen->topicName_ = name;
    return screen;
}

pf::Ref<JVSquareHotTopic_InfoListViewController> JVSquareHotTopic_InfoListViewController::initWithTopic(
    const pf::Ref<Topic>& topic) {
    auto screen = pf::make<JVSquareHotTopic_InfoListViewController>();
    screen->topic_ = topic;
    return screen;
}

// Both fields are overwritten from the route, so a later factory value for either is lost.
// loadMoreData sends the id when one is set, and always sends topicName_ as well.
void JVSquareHotTopic_InfoListViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    const pf::Value p(parameters);
    topicId_ = p["topicId"].stringValue();
    topicName_ = p["topicName"].stringValue();
}

std::string JVSquareHotTopic_InfoListViewController::topicName() const {
    // The explicit name comes first, then the topic object's name, then an empty string.
    // discussStateChange and joinTopic both depend on this.
    return !topicName_.empty() ? topicName_ : topic_ ? topic_->name() : std::string();
}

void JVSquareHotTopic_InfoListViewController::viewDidLoad() {
    JVRichViewController::viewDidLoad();
    auto me = self<JVSquareHotTopic_InfoListViewController>();
    const float W = pf::Screen::main().bounds().size.width;
    const float H = pf::Screen::main().bounds().size.height;
    view()->insertSubview(JVUI::textureBackgroundView(pf::Rect(0, 0, W, H - 20 - 44)), 0);
    JV::setCustomTitle(*navigationItem(), "话题");
    JV::setBackButtonWithTarget(*navigationItem(),
                                pf::Action(me, &JVSquareHotTopic_InfoListViewController::backButtonPressed));

    infoListTable_ = JVTable_Base::create<JVTable_InfoList>(pf::Rect(0, 0, W, H - 20 - 44 - 40));
    infoListTable_->setDelegate(std::static_pointer_cast<JVTableAction>(me));
    infoListTable_->setNavigationController(navigationController());
    infoListTable_->setCanPullRefresh(true);
    infoListTable_->setNeedCareDiscussState(false);
    infoListTable_->setVc(me);

    // The request goes out before the placeholder starts, and the first page is numbered 1.
    currPage_ = 1;
    loadMoreData();
    showLoading();

    // The bar is built only once, so a second viewDidLoad reuses it. It stays hidden while the
    // list is empty, and dataReturn shows it when a page brings rows.
    if (!joinButton_) {
        joinButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
        auto bar = themeManager().themedImageNamed("fake_inputbar");
        joinButton_->setBackgroundImage(bar, pf::Control::StateNormal);
        joinButton_->setBackgroundImage(bar, pf::Control::StateHighlighted);
        // It sits in the bottom 45 points. The flexible top margin keeps it there when the view's
        // height changes.
        joinButton_->setFrame(pf::Rect(0, view()->bounds().size.height - 45, 320, 45));
        joinButton_->setAutoresizingMask(pf::View::FlexibleTopMargin);
        joinButton_->setHidden(infoListTable_->dataSource().empty());
        joinButton_->addTarget(pf::Action(me, &JVSquareHotTopic_InfoListViewController::joinTopic),
                               pf::Control::TouchUpInside);
    }
    if (!joinButton_->superview()) view()->addSubview(joinButton_);
    lifetime().observe(pf::Action(me, &JVSquareHotTopic_InfoListViewController::discussStateChange),
                       SendInfosManager::kMyDiscussChange);
}

void JVSquareHotTopic_InfoListViewController::addHeadViewToTableWithTopicData(const pf::Ref<Topic>& topic) {
    // A null topic leaves the current header in place.
    if (!topic) return;
    auto& theme = themeManager();
    auto label = [&](const pf::Rect& frame, const std::string& text, const pf::Font& font,
                     const std::string& colorKey) {
        auto l = pf::make<pf::Label>(frame);
        l->setBackgroundColor(pf::Color::clear());
        l->setFont(font);
        l->setText(text);
        ColorIdentifier::customInitLabelWithColorId(*l, colorKey);
        return l;
    };
    auto system = [&](const char* sizeKey) { return pf::Font::systemFont(theme.fontsizeWithIdentifier(sizeKey)); };
    auto widthIn = [](const std::string& text, const pf::Font& font, float limit) {
        return std::min(limit, pf::TextLayout::singleLineWidth(text, font));
    };
    auto heightIn = [](const std::string& text, float width) {
        return text.empty() ? 0.0f : pf::TextLayout::sizeOfString(text, pf::Font::systemFont(14), width).height;
    };
    auto userIcon = [&](float x, float y) {
        auto icon = pf::make<pf::ImageView>(theme.themedImageNamed("icon_user"));
        icon->setFrame(pf::Rect(x, y, 15, 15));
        icon->setBackgroundColor(pf::Color::clear());
        return icon;
    };
    // For example, a num() of 42 gives "42人参与".
    const std::string participants = std::to_string(topic->num()) + "人参与";
    // A one-line label is at least as tall as its font's line, so a themed size larger than the
    // layout's height stays inside it; what stands below a grown label moves down with it, and
    // the header grows to hold it, clear of the first row.
    auto lineHeight = [](const pf::Font& font, float atLeast = 14) {
        // For example, a line height of 16.3 gives 17. A line height of 12.2 rounds up to 13, and
        // the 14-point floor raises it to 14.
        return std::max(atLeast, std::ceil(font.lineHeight()));
    };
    // The user icon stands centred on the participant count's line.
    auto iconBeside = [&](float w, float y, float lineH) { return userIcon(290 - w, y + (lineH - 15) / 2); };
    const std::string title = "#" + topic->name() + "#";
    pf::Ref<pf::View> header;
    // This is the plain one-line header: the count on the right and the #name# on the left, with
    // the title left out when the name is empty.
    if (topic->type() == 0) {
        header = pf::make<pf::View>(pf::Rect(0, 0, 320, 35));
        auto font = system("kSquareTopicParticipateTextSize");
        float w = widthIn(participants, font, 320);
        const float ph = lineHeight(font);
        header->addSubview(label(pf::Rect(310 - w, 10, w, ph), participants, font, "kSquareTopicParticipateTextColor"));
        header->addSubview(iconBeside(w, 10, ph));
        if (!topic->name().empty()) {
            auto titleFont = system("kSquareTopicsTitleTextSize");
            float tw = widthIn(title, titleFont, 240);
            header->addSubview(label(pf::Rect(10, 10, tw, lineHeight(titleFont, 16)), title, titleFont,
                                     "kSquareTopicsTitleTextColor"));
        }
    } else if (topic->type() == 1 && !topic->imageUrl().empty()) {
        // Measured in the font it is drawn in, so a themed size larger than 14 points is not cut.
        auto introFont = theme.getFontWithIdentifier("kSquareTopicDetailsContentsTextSize");
        // An empty introduction takes no height. Otherwise the larger of the 14-point height and
        // the themed-font height is used, both at a width of 240.
        float ih = topic->introduction().empty()
                       ? 0.0f
                       : std::max(heightIn(topic->introduction(), 240),
                                  pf::TextLayout::sizeOfString(topic->introduction(), introFont, 240).height);
        auto titleFont = system("kSquareTopicDetailsTitleTextSize");
        // below is how far the title grew past 18 points, and every row under the title moves down
        // by it. For example, a 21-point line gives a below of 3.
        const float th = lineHeight(titleFont, 18), below = th - 18;
        auto participantsFont = system("kSquareTopicsParticipateTextSize");
        const float ph = lineHeight(participantsFont);
        // ph is at least 14, so the second term is at least ih + 68 and always wins. For example,
        // with ih 34, ph 14 and below 0, the header is 102 points tall.
        header = pf::make<pf::View>(pf::Rect(0, 0, 320, std::max(ih + 62, ih + 48 + ph + 6) + below));
        auto picture = pf::make<pf::ImageView>(pf::Rect(10, 10, 50, 50));
        picture->setContentMode(pf::ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        picture->setBackgroundColor(pf::Color::clear());
        // The 50-point picture sits to the left of the text column, which starts at x = 70.
        RemoteImage::setSizedImageWithUrl(picture, topic->imageUrl(), pf::Size(50, 50));
        header->addSubview(picture);
        header->addSubview(label(pf::Rect(70, 10, 240, th), title, titleFont, "kSquareTopicDetailsTitleTextColor"));
        auto intro = label(pf::Rect(70, 38 + below, 240, ih), topic->introduction(), introFont,
                           "kSquareTopicDetailsContentsTextColor");
        intro->setNumberOfLines(0);
        header->addSubview(intro);
        // Each label is measured in the font it is drawn in, so a larger themed size is not cut.
        float w = widthIn(participants, participantsFont, 240);
        // The count row starts at ih + 48 + below. The introduction starts at 38 + below, so this
        // leaves a 10-point gap under it.
        header->addSubview(label(pf::Rect(310 - w, ih + 48 + below, w, ph), participants, participantsFont,
                                 "kSquareTopicsParticipateTextColor"));
        header->addSubview(iconBeside(w, ih + 48 + below, ph));
    } else if (topic->type() == 1 && topic->introduction().empty()) {
        // This branch handles a picture-less topic with no introduction, using the same one-line
        // layout as type 0.
        header = pf::make<pf::View>(pf::Rect(0, 0, 320, 35));
        auto titleFont = system("kSquareTopicsTitleTextSize");
        float tw = widthIn(title, titleFont, 240);
        header->addSubview(
            label(pf::Rect(10, 10, tw, lineHeight(titleFont)), title, titleFont, "kSquareTopicsTitleTextColor"));
        auto participantsFont = system("kSquareTopicsParticipateTextSize");
        float w = widthIn(participants, participantsFont, 240);
        const float ph = lineHeight(participantsFont);
        header->addSubview(
            label(pf::Rect(310 - w, 10, w, ph), participants, participantsFont, "kSquareTopicsParticipateTextColor"));
        header->addSubview(iconBeside(w, 10, ph));
    } else if (topic->type() == 1) {
        // With no picture, the introduction spans the full 300-point width.
        float ih = heightIn(topic->introduction(), 300);
        auto titleFont = system("kSquareTopicsTitleTextSize");
        const float th = lineHeight(titleFont, 18), below = th - 18;
        auto font = system("kSquareTopicsParticipateTextSize");
        const float ph = lineHeight(font);
        // With ph at 14, ih + 68 is less than ih + 72, so the first term wins until ph passes 18.
        header = pf::make<pf::View>(pf::Rect(0, 0, 320, std::max(ih + 72, ih + 48 + ph + 6) + below));
        header->addSubview(label(pf::Rect(10, 10, 300, th), title, titleFont, "kSquareTopicsTitleTextColor"));
        // Measured in the 14-point system font, so drawn in it, in the title's colour.
        auto intro = label(pf::Rect(10, 28 + below, 300, ih), topic->introduction(), pf::Font::systemFont(14),
                           "kSquareTopicsTitleTextColor");
        intro->setNumberOfLines(0);
        header->addSubview(intro);
        float w = widthIn(participants, font, 240);
        header->addSubview(
            label(pf::Rect(310 - w, ih + 48 + below, w, ph), participants, font, "kSquareTopicsParticipateTextColor"));
        header->addSubview(iconBeside(w, ih + 48 + below, ph));
    } else {
        // Any other type only logs, so the existing header stays.
        ZVLogError("UnKnow Topic Type");
        return;
    }
    header->setBackgroundColor(pf::Color::clear());
    // The header is rebuilt each time a result carries a Topic.
    infoListTable_->tableView()->setTableHeaderView(header);
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVSquareHotTopic_InfoListViewController::backButtonPressed() {
    // willPopToPrevious is called before the controller leaves the navigation stack.
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JVSquareHotTopic_InfoListViewController::retryLoading() {
    // The placeholder's spinner restarts before the same page is asked for again.
    if (loadingBgView()) loadingBgView()->startLoading();
    loadMoreData();
}

void JVSquareHotTopic_InfoListViewController::loadMoreData() {
    // NoMore stops further requests. The exception is a pull-to-refresh, which must be able to
    // reload page 1.
    if (infoListTable_->loadMoreState() == LoadMoreCell::NoMore && !isPullRefresh_) return;
    infoListTable_->setLoadMoreState(LoadMoreCell::Loading);
    // A request still in flight is cancelled so that only the newest page's result arrives.
    // dataReturn clears t_ once a final result comes.
    if (t_) dataEngine().cancelTask(t_);
    std::string id = !topicId_.empty() ? topicId_ : topic_ ? topic_->topicId() : std::string();
    t_ = lifetime().add(
        dataEngine().requestInfoListWithTopicId(id, topicName_, currPage_, kPageSize,
                                                pf::Action(self<JVSquareHotTopic_InfoListViewController>(),
                                                           &JVSquareHotTopic_InfoListViewController::dataReturn),
                                                {}));
}

void JVSquareHotTopic_InfoListViewController::discussStateChange(const pf::Notification& n) {
    const pf::Value info(n.userInfo());
    auto discuss = pf::cast<InfoSummary>(info[kKeyOfDiscuss].asObject());
    // Only a status of 1 for this topic's name, carrying a discussion object, is added. It goes to
    // the top of the list.
    if (info[kKeyOfStatus].intValue() != 1 || info[kKeyOfTopicName].stringValue() != topicName() || !discuss) return;
    pf::Array rows = infoListTable_->dataSource();
    rows.insert(0, pf::Value(pf::Ref<pf::Object>(discuss)));
    infoListTable_->setDataSource(rows);
}

void JVSquareHotTopic_InfoListViewController::joinTopic() {
    auto user = runInfo().user();
    // With no user or a guest user, the login screen opens instead of the write screen.
    if (!user || user->loginType() == JVUser::kLoginTypeGuest) return login();
    // With a name, the write screen opens with "#name# " typed in. Without one, it opens blank.
    pf::Dictionary params{{"notDeletePrestr", true}, {"controllerType", 0}};
    if (std::string name = topicName(); !name.empty()) {
        params.set("preString", "#" + name + "# ");
        params.set("topicName", name);
    }
    JVRouter::shared()->openScreen("JVWriteViewController", params, navigationController(),
                                   JVRouter::Presentation::Modal);
}

// ---- Results ------------------------------------------------------------------------------------------

void JVSquareHotTopic_InfoListViewController::dataReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Progress results are ignored, and the request stays current until its final result.
    if (!result || result->isProgress()) return;
    t_ = nullptr;
    if (result->isSuccess()) {
        const pf::Value& data = result->data();
        const pf::Array empty;
        // A missing or non-array "Infos" counts as an empty page.
        const pf::Array& infos = data["Infos"].asArray() ? *data["Infos"].asArray() : empty;
        if (joinButton_ && joinButton_->isHidden() && !infos.empty()) joinButton_->setHidden(false);
        if (auto loading = loadingBgView()) loading->stopLoading();
        // An empty first page shows the placeholder message. It also sets the page to -1, which
        // tableLoadMoreTriggered reads as the end of the list.
        if (infos.empty() && infoListTable_->dataSource().empty()) {
            if (auto loading = loadingBgView()) {
                loading->failLoadingWithErrorDescription("无该话题相关的讨论");
                view()->addSubview(loading);
            }
            // Only tableRefreshTriggered sets this back to 1.
            currPage_ = -1;
            if (isPullRefresh_) infoListTable_->doneRefreshTableViewData();
            isPullRefresh_ = false;
            return;
        }
        if (auto loading = loadingBgView()) loading->removeFromSuperview();
        auto topic = pf::cast<Topic>(data["Topic"].asObject());
        if (topic) addHeadViewToTableWithTopicData(topic);
        // The page moves on only after a successful result with rows, so a failed request asks for
        // the same page again.
        ++currPage_;
        // A full page means there may be more. For example, 25 rows gives MoreAvailable, and 24
        // gives NoMore.
        bool more = infos.size() > size_t(kPageSize - 1);
        infoListTable_->setLoadMoreState(more ? LoadMoreCell::MoreAvailable : LoadMoreCell::NoMore);
        infoListTable_->setNeedShowLoadMoreCell(more);
        addToTable(infos);
    } else {
        // On failure the load-more cell shows Failed and the placeholder shows the error.
        // currPage_ is left as it was.
        infoListTable_->setLoadMoreState(LoadMoreCell::Failed);
        if (auto loading = loadingBgView()) loading->failLoading(result->error(), "获取热门话题的讨论");
    }
    // This ends the refresh spinner on both success and failure. The empty-page branch does the
    // same before it returns.
    if (isPullRefresh_) infoListTable_->doneRefreshTableViewData();
    isPullRefresh_ = false;
}

void JVSquareHotTopic_InfoListViewController::addToTable(const pf::Array& rows) {
    // During a pull-to-refresh the new page replaces the old rows. This works because
    // isPullRefresh_ is cleared only after this call.
    pf::Array all = isPullRefresh_ ? pf::Array() : infoListTable_->dataSource();
    for (const auto& row : rows) all.push_back(row);
    infoListTable_->setDataSource(all);
    // The table's view first enters the hierarchy here. It is put below the join bar so that the
    // bar stays on top.
    infoListTable_->tableView()->removeFromSuperview();
    view()->insertSubviewBelow(infoListTable_->tableView(), joinButton_);
}

// ---- Table callbacks ----------------------------------------------------------------------------------

void JVSquareHotTopic_InfoListViewController::tableLoadMoreTriggered(PullListView&, const pf::Value&) {
    // A page below 1 comes only from the empty-first-page case.
    if (currPage_ < 1) return ZVLogInfo("no more data ,no load more");
    loadMoreData();
}

bool JVSquareHotTopic_InfoListViewController::tableRefreshTriggered(PullListView&) {
    // The flag is set before retryLoading so that loadMoreData skips the NoMore check and
    // addToTable replaces the rows.
    isPullRefresh_ = true;
    currPage_ = 1;
    retryLoading();
    return true;
}
