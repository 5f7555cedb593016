// What the share screens' tests share: a platform object that records the posts it is asked for
// (registered for the SNS ids the board offers), the application delegate that routes opened URLs
// to the messenger glue as the application does, and recorders of the board's delegate and of
// routed screens.
#pragma once

#include <string>
#include <vector>

#include "pf/foundation/Text.h"
#include "pf/ui/Application.h"
#include "share/Messenger/OpenApiServices.h"
#include "share/OpenPlatform/OAuth2/OpenSns_Tencent.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/screens/Hud.h"
#include "support/screens/Routers.h"
#include "ui/JVRouter.h"
#include "ui/JVShareListViewDelegate.h"
#include "ui/ZVSimpleHUD.h"

namespace sharetest {

inline std::vector<std::string>& posts() {
    static std::vector<std::string> list;
    return list;
}

// A bound platform that records every post as one line and answers nothing by itself.
class RecordingPlatform : public OpenSns_Tencent {
public:
    bool authorized() const override { return bound; }
    static inline bool bound = true;
    using Text = std::optional<std::string>;
    static std::string t(const Text& text) { return text.value_or("(none)"); }

    void PostContent(const Text& text, const std::optional<pf::Data>& pic) override {
        posts().push_back("content+pic:" + t(text));
        lastPicture = pic;
    }
    void PostContent(const Text& text) override { posts().push_back("content:" + t(text)); }
    void PostContentWithPic(const Text& text, const Text& path) override {
        posts().push_back("content+path:" + t(text) + "|" + t(path));
    }
    void PostStatus(const Text& text) override { posts().push_back("status:" + t(text)); }
    void PostNewFeed(const Text& m, const Text& title, const Text& url, const Text& d, const Text& picUrl) override {
        posts().push_back("feed:" + t(m) + "|" + t(title) + "|" + t(url) + "|" + t(d) + "|" + t(picUrl));
    }
    void PostNewFeed(const Text& m, const Text& title, const Text& url, const Text& d,
                     const std::optional<pf::Data>& pic) override {
        posts().push_back("feed+pic:" + t(m) + "|" + t(title) + "|" + t(url) + "|" + t(d));
    }
    void PostShareTitle(const Text& title, const Text& tUrl, const Text& site, const Text& sUrl, const Text& comment,
                        const Text& summary, const Text& imageUri) override {
        posts().push_back("share:" + t(title) + "|" + t(tUrl) + "|" + t(site) + "|" + t(comment) + "|" + t(summary) +
                          "|" + t(imageUri));
    }
    static inline std::optional<pf::Data> lastPicture;
};

inline void useRecordingPlatforms() {
    posts().clear();
    RecordingPlatform::bound = true;
    for (int id : {0, 1, 2, 5, 9})
        OpenPlatformFactory::registerPlatformClass(id, [] { return pf::make<RecordingPlatform>(); });
    OpenPlatformFactory::instance().reset();
}

inline void restorePlatforms() {
    for (int id : {0, 1, 2, 5, 9}) OpenPlatformFactory::registerPlatformClass(id, nullptr);
    OpenPlatformFactory::instance().reset();
}

// The application's open-URL handling: every URL goes to the messenger glue.
class GlueDelegate : public pf::ApplicationDelegate {
public:
    bool applicationOpenURL(pf::Application&, const pf::Url& url, const std::string& source,
                            const pf::Value& annotation) override {
        OpenApiServices::sharedInstance().handleOpenURL(url, source, annotation);
        return true;
    }
};

class RecordingShareDelegate : public pf::Object, public JVShareListViewDelegate {
public:
    void shareFinishWithIsSuccess(bool success, int32_t type) override {
        finished.push_back((success ? "ok:" : "fail:") + std::to_string(type));
    }
    std::vector<std::string> finished;
};

using pftest::RecordingRouter;

// What the router opened, each as "class:platformType:push" (or ":modal").
inline std::vector<std::string> bindingsOpened(const RecordingRouter& router) {
    std::vector<std::string> out;
    for (const auto& o : router.opened)
        out.push_back(o.className + ":" + std::to_string(o.parameters["platformType"].longLongValue()) +
                      (o.presentation == JVRouter::Presentation::Push ? ":push" : ":modal"));
    return out;
}

// "title|message" of the HUD on screen, or "".
inline std::string hudText() { return pftest::hudText("|"); }

}  // namespace sharetest
