// A platform class and an observer for the share library's tests: the platform posts to and asks
// the test server, the observer writes every call it gets into one event list.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/RunLoop.h"
#include "share/OpenPlatform/OAuth2/OpenPlatform_OAuth2.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformBase.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/OpenPlatform/PlatformAccountInfo.h"
#include "support/base/ServiceAddress.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"

namespace sharetest {

struct Events {
    std::vector<std::string> list;
    bool waitFor(size_t n) {
        pf::RunLoop::current().runUntil([&] { return list.size() >= n; }, 10.0);
        return list.size() >= n;
    }
};

class RecordingObserver : public OpenPlatformObserver {
public:
    explicit RecordingObserver(Events& e) : events(e) {}
    void onOPError(OpenPlatformBase& p, int32_t op, int32_t code, const std::string& d) override {
        events.list.push_back(pf::format("error:%d:%d:%d:%s", p.platform(), op, code, d.c_str()));
    }
    void onOPAuthorizeUrl(OpenPlatformBase& p, const std::string& url) override {
        events.list.push_back("authorize:" + url);
    }
    void onOPLoginSucc(OpenPlatformBase& p) override { events.list.push_back(pf::format("login:%d", p.platform())); }
    void onOPSuccess(OpenPlatformBase& p, int32_t op, const pf::Value& r) override {
        events.list.push_back(pf::format("success:%d:%d", p.platform(), op) +
                              (r.isNull() ? "" : ":" + r.stringValue()));
    }
    Events& events;
};

// Only the required operation: successes reach nobody.
class ErrorsOnlyObserver : public OpenPlatformObserver {
public:
    explicit ErrorsOnlyObserver(Events& e) : events(e) {}
    void onOPError(OpenPlatformBase&, int32_t op, int32_t code, const std::string&) override {
        events.list.push_back(pf::format("error:%d:%d", op, code));
    }
    Events& events;
};

// Opens an authorisation page as the binding screen does (the page's record is dropped from the
// list) and answers the callback address with that page's "state" appended.
inline std::string callbackOfPage(OpenPlatform_OAuth2& p, Events& events, const std::string& callback) {
    p.authLogin();
    events.list.clear();
    return callback + "&state=" + p.pendingState();
}

class TestPlatform : public OpenPlatformBase {
public:
    static inline std::string baseUrl;
    void initialize(int32_t id) override {
        OpenPlatformBase::initialize(id);
        platformURLDict().set("postContentUrl", baseUrl + "/post");
    }
    std::string getGetUserInfoUrl() override { return baseUrl + "/user"; }
    pf::Data packagePostBodyData(const std::string& text) override { return pf::Data::fromString("status=" + text); }
    bool OnUserInfoRet(const std::string& reply) override {
        if (!pf::text::hasPrefix(reply, "nick=")) return false;
        accountInfo()->nickName = reply.substr(5);
        return true;
    }
    void packagePostPicRequest(pf::HttpRequest& request, const pf::Data& jpeg, const std::string& text) override {
        request.setUrl(baseUrl + "/pic");
        request.setMethod("POST");
        request.setBody(jpeg);
    }
};

// Records the unbind and bind notifications into the same list as the observer.
class NotificationRecorder {
public:
    explicit NotificationRecorder(Events& e) {
        for (const char* name : {OpenPlatformBase::kUnbindOkNotification, OpenPlatformBase::kBindOkNotification})
            tokens_.push_back(pf::NotificationCenter::defaultCenter().addObserverForName(
                name, pf::Value(), [&e, name](const pf::Notification& n) {
                    e.list.push_back(std::string(name) + ":" + n.object().stringValue());
                }));
    }

private:
    std::vector<pf::Ref<pf::Object>> tokens_;
};

// The account a bound platform holds.
struct BoundAccount {
    std::string token, secret, uid, nickname = "n";
};

// One configured platform against the test server, for user "me": its hosts point at the server
// (pointHostsAtServer, per platform, through `hosts`), its row of the parameter table is loaded,
// and platform() hands out its object, bound to a stored account unless asked otherwise; unbind()
// forgets the account. The stored account goes at the end of each test, and the hosts and the
// trusted CA are as they were.
template <class Platform, class Observer = RecordingObserver>
class PlatformTest : public ::testing::Test {
protected:
    PlatformTest(agentItemInfo row, BoundAccount account) : row_(std::move(row)), account_(std::move(account)) {}
    PlatformTest(agentItemInfo row, std::string token, std::string uid)
        : PlatformTest(std::move(row), BoundAccount{std::move(token), "", std::move(uid)}) {}
    virtual void pointHostsAtServer() = 0;

    void SetUp() override {
        serverCa_.emplace(server.caFile());
        pointHostsAtServer();
        std::vector<agentItemInfo> table(10);
        table[size_t(row_.id)] = row_;
        OpenPlatformFactory::instance().LoadWithOpenPlatformParams(table);
        OpenPlatformFactory::setUid(std::string("me"));
        OpenPlatformFactory::instance().reset();
    }
    void TearDown() override {
        OpenDataManager::instance(std::string("me"))->deleteAccount(row_.id);
        OpenPlatformFactory::instance().reset();
        hosts.restore();
        serverCa_.reset();
    }

    pf::Ref<Platform> platform(bool bound = true) {
        if (bound) {
            auto a = pf::make<PlatformAccountInfo>();
            a->accessToken = account_.token;
            a->tokenSecret = account_.secret;
            a->uid = account_.uid;
            a->nickName = account_.nickname;
            OpenDataManager::instance(std::string("me"))->update(row_.id, a);
            OpenPlatformFactory::instance().reset();
        }
        auto p = pf::cast<Platform>(OpenPlatformFactory::instance().getOpenPlatformInstance(row_.id));
        p->setObserver(observer);
        return p;
    }
    void unbind() {
        OpenDataManager::instance(std::string("me"))->deleteAccount(row_.id);
        OpenPlatformFactory::instance().reset();
    }

    pftest::TestHttpServer server;
    pftest::ScopedConfiguration hosts;
    Events events;
    std::shared_ptr<Observer> observer = std::make_shared<Observer>(events);
    // The bind and unbind notifications join the events; reset() leaves them out.
    std::optional<NotificationRecorder> notifications{std::in_place, events};

private:
    agentItemInfo row_;
    BoundAccount account_;
    std::optional<pftest::TrustedCa> serverCa_;
};

}  // namespace sharetest
