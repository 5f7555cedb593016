/*
 * Lists recommended applications. viewDidLoad starts one HTTP request for the channel's app.json
 * unless apps are already loaded. The connection callbacks collect the body in responseData_, and
 * a body with at least one entry is saved in user defaults. A failed or empty answer goes through
 * fallBack to the saved copy, or else to the bundled moreapps_iphone.json. update parses
 * responseData_ into RecommendApp objects appended to apps_, which the rows show, and both row
 * buttons go through openApp.
 */
#include "app/screens/JVMoreAppsViewController.h"

#include <fstream>
#include <sstream>

#include "api/ApiConfiguration.h"
#include "config/BuildInfo.h"
#include "pf/foundation/Bundle.h"
#include "app/screens/SettingsLayout.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Device.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/ui/Application.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/Escaped.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

namespace {

pf::Value parse(const pf::Data& data) {
    // Text that does not parse as JSON gives an empty Value.
    auto parsed = pf::Json::parse(std::string_view(reinterpret_cast<const char*>(data.bytes()), data.length()));
    return parsed ? *parsed : pf::Value();
}

bool hasEntries(const pf::Value& list) { return list.asArray() && !list.asArray()->empty(); }

// The bundled list names its icons by their path on the recommended-apps server, so they come
// from the server this installation is configured for.
pf::Value withServerIcons(const pf::Value& list) {
    // A value that is not an array is returned unchanged.
    if (!list.asArray()) return list;
    pf::Array out;
    for (pf::Value entry : *list.asArray()) {
        for (const char* key : {"hIconUrl", "lIconUrl"}) {
            const std::string path = entry[key].stringValue();
            // Only paths starting with '/' are prefixed, and full URLs stay as written. For
            // example, "/icons/a.png" becomes moreAppsURL() followed by "/icons/a.png".
            if (path.rfind('/', 0) == 0) entry.set(key, ApiConfiguration::moreAppsURL() + path);
        }
        out.push_back(std::move(entry));
    }
    return pf::Value(std::move(out));
}

}  // namespace

// ---- Layout ---------------------------------------------------------------------------------------

void JVMoreAppsViewController::loadView() {
    auto root = SettingsLayout::tableScreenView(appTableView_);
    setView(root);
}

void JVMoreAppsViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    auto me = self<JVMoreAppsViewController>();
    view()->setBackgroundColor(themeManager().getColorDicWithKey("kPublicMainBgColor"));
    JV::setCustomTitle(*navigationItem(), "更多精彩应用");
    auto nav = navigationController();
    // At the root of a navigation stack, or with no stack, the screen gets a close button; when
    // pushed onto another screen, it gets a back button. Both call backButtonPressed.
    if (!nav || nav->viewControllers().size() < 2)
        JV::setCloseButtonWithTarget(*navigationItem(), pf::Action(me, &JVMoreAppsViewController::backButtonPressed));
    else JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVMoreAppsViewController::backButtonPressed));
    appTableView_->setDataSource(me);
    appTableView_->setDelegate(me);
    // Requesting only while apps_ is empty means loading the view again does not fetch the list
    // again.
    if (apps_.empty()) asyncRequestApps();
}

// ---- Actions --------------------------------------------------------------------------------------

std::string JVMoreAppsViewController::listURL() {
    // The bundle identifier and device model are cached in members after the first call.
    if (bundleId_.empty()) bundleId_ = pf::Bundle::main().bundleIdentifier();
    if (model_.empty()) model_ = pf::Device::current().model();
    const std::string lower = pf::text::toLower(model_);
    // Models containing "iphone" or "ipod", in any case, take the phone list and all others the
    // pad list. For example, "iPad" gives moreAppsURL() + "/dma/iOS/pad/" + bundle id + "/" +
    // channel + "/app.json".
    const bool phone = lower.find("iphone") != std::string::npos || lower.find("ipod") != std::string::npos;
    return ApiConfiguration::moreAppsURL() + "/dma/iOS/" + (phone ? "phone" : "pad") + "/" + bundleId_ + "/" +
           BuildInfo::getAppChannelString() + "/app.json";
}

void JVMoreAppsViewController::asyncRequestApps() {
    auto url = Escaped::URLWithUnescapedString(listURL());
    // If the string does not form a URL, no request is made and the saved or bundled list is shown
    // at once.
    if (!url) {
        fallBack();
        update();
        return;
    }
    pf::HttpRequest request(url->absoluteString());
    request.setMaximumBodyLength(kMaxListBytes);
    lifetime().add(pf::HttpConnection::start(
        std::move(request), std::static_pointer_cast<pf::HttpConnectionDelegate>(self<JVMoreAppsViewController>())));
}

void JVMoreAppsViewController::fallBack() {
    // The saved copy of the last good server answer wins over the bundled file, and isLocal_ is
    // left as it was.
    if (auto stored = pf::UserDefaults::standard().dataForKey(kKeyOfMoreApplicationsData); stored && stored->length()) {
        responseData_ = *stored;
        return;
    }
    // responseData_ is cleared first, so a missing bundled file leaves an empty body, which update
    // turns into no apps.
    responseData_ = pf::Data();
    if (auto path = pf::Bundle::main().pathForResource("moreapps_iphone", "json")) {
        std::ifstream in(*path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        responseData_ = pf::Data::fromString(s.str());
    }
    // Marking the list as bundled makes update prefix its icon paths with the server address.
    isLocal_ = true;
}

void JVMoreAppsViewController::update() {
    pf::Value list = parse(responseData_);
    if (isLocal_) list = withServerIcons(list);
    auto apps = RecommendApp::appsWithList(list);
    // New apps are appended, and the table is reloaded only when this parse produced apps.
    apps_.insert(apps_.end(), apps.begin(), apps.end());
    if (!apps.empty()) appTableView_->reloadData();
}

void JVMoreAppsViewController::backButtonPressed() {
    auto nav = navigationController();
    // Pops when a screen lies under this one. Otherwise it dismisses the presented navigation
    // stack, or failing that this screen itself.
    if (nav && nav->viewControllers().size() > 1) {
        willPopToPrevious();
        nav->popViewControllerAnimated(true);
    } else if (nav && nav->presentingViewController()) {
        nav->dismissViewController(true);
    } else {
        dismissViewController(true);
    }
}

// Opens the app through its scheme when the system can, otherwise its web download URL. Returns
// the opened URL as a string, or an empty string when neither exists.
std::string JVMoreAppsViewController::openApp(const RecommendApp& app) {
    auto& application = pf::Application::sharedApplication();
    if (auto scheme = app.schemeURL(); scheme && application.canOpenURL(*scheme)) {
        application.openURL(*scheme);
        return scheme->absoluteString();
    }
    if (auto download = app.webDownloadURL()) {
        application.openURL(*download);
        return download->absoluteString();
    }
    return "";
}

void JVMoreAppsViewController::openButtonPresesdAtCell(JVMoreAppsTableViewCell& cell) {
    if (cell.app()) openApp(*cell.app());
}

void JVMoreAppsViewController::downloadButtonPresesdAtCell(JVMoreAppsTableViewCell& cell) {
    if (cell.app()) openApp(*cell.app());
}

// ---- Results --------------------------------------------------------------------------------------

void JVMoreAppsViewController::connectionDidReceiveResponse(pf::HttpConnection&, const pf::HttpResponse&) {
    // Each response starts the body afresh, so data from any earlier response is not mixed in.
    responseData_ = pf::Data();
}

void JVMoreAppsViewController::connectionDidReceiveData(pf::HttpConnection&, const pf::Data& data) {
    responseData_.append(data);
}

void JVMoreAppsViewController::connectionDidFinishLoading(pf::HttpConnection&) {
    // Only a body with at least one entry is saved; otherwise fallBack replaces responseData_
    // before update.
    if (hasEntries(parse(responseData_))) {
        auto& defaults = pf::UserDefaults::standard();
        defaults.setObject(pf::Value(responseData_), kKeyOfMoreApplicationsData);
        defaults.synchronizeInBackground();
    } else {
        fallBack();
    }
    update();
}

void JVMoreAppsViewController::connectionDidFailWithError(pf::HttpConnection&, const pf::Error&) {
    fallBack();
    update();
}

// ---- Table ----------------------------------------------------------------------------------------

pf::Ref<pf::TableViewCell> JVMoreAppsViewController::cellForRowAtIndexPath(pf::TableView& table,
                                                                           pf::IndexPath indexPath) {
    // Cells are reused by identifier. A new cell gets no selection style and this screen as its
    // delegate, once.
    auto cell = pf::cast<JVMoreAppsTableViewCell>(table.dequeueReusableCell(JVMoreAppsTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = pf::make<JVMoreAppsTableViewCell>();
        cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
        cell->setDelegate(std::static_pointer_cast<JVMoreAppsTableViewCellDelegate>(self<JVMoreAppsViewController>()));
    }
    // The row index is checked against apps_, and a row beyond it is returned unfilled.
    if (size_t(indexPath.row) < apps_.size()) cell->prepareWithApp(apps_[size_t(indexPath.row)], isLocal_);
    return cell;
}

void JVMoreAppsViewController::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    // Tapping a row only clears the selection; the row's buttons do the actions.
    table.deselectRowAtIndexPath(indexPath, true);
}
