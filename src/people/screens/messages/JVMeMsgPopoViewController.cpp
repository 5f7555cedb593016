#include "people/screens/messages/JVMeMsgPopoViewController.h"

#include <box2d/box2d.h>

#include <cmath>
#include <vector>

#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/KeyframeAnimation.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Touch.h"
#include "people/screens/messages/JVMeViewController.h"
#include "people/screens/messages/MessageNotifications.h"
#include "ui/ThemeManager.h"

namespace {

// The start frame and velocity of each kind (velocities in physics coordinates, y up).
struct Start {
    int32_t type;
    pf::Rect frame;
    pf::Point velocity;
};
constexpr Start kStarts[] = {
    {JVMePopoView::Message, {212, 43, 80, 80}, {-15, 0}},  {JVMePopoView::Praise, {5, 261, 80, 80}, {-10, 15}},
    {JVMePopoView::AtMe, {104, 202, 80, 80}, {10, 0}},     {JVMePopoView::Notice, {149, 98, 80, 80}, {15, 10}},
    {JVMePopoView::Comment, {223, 261, 80, 80}, {20, 10}}, {JVMePopoView::FriendNews, {5, 28, 80, 80}, {15, 0}},
};
const Start& startOf(int32_t type) {
    for (const auto& s : kStarts)
        if (s.type == type) return s;
    return kStarts[0];
}

// Views are added in this order, bodies made in the next, frames stepped in the third.
constexpr int32_t kAddOrder[] = {JVMePopoView::FriendNews, JVMePopoView::Notice,  JVMePopoView::Praise,
                                 JVMePopoView::AtMe,       JVMePopoView::Message, JVMePopoView::Comment};
constexpr int32_t kBodyOrder[] = {JVMePopoView::FriendNews, JVMePopoView::Message, JVMePopoView::Praise,
                                  JVMePopoView::Comment,    JVMePopoView::Notice,  JVMePopoView::AtMe};
constexpr int32_t kFrameOrder[] = {JVMePopoView::FriendNews, JVMePopoView::Message, JVMePopoView::Notice,
                                   JVMePopoView::AtMe,       JVMePopoView::Praise,  JVMePopoView::Comment};
constexpr int32_t kContactOrder[] = {JVMePopoView::FriendNews, JVMePopoView::AtMe,   JVMePopoView::Notice,
                                     JVMePopoView::Message,    JVMePopoView::Praise, JVMePopoView::Comment};
constexpr int32_t kTapOrder[] = {JVMePopoView::AtMe,    JVMePopoView::Notice, JVMePopoView::Message,
                                 JVMePopoView::Comment, JVMePopoView::Praise, JVMePopoView::FriendNews};

int liveWorldCount = 0;
// The page whose world is being stepped: contacts arrive during the step.
JVMeMsgPopoViewController* currentPage = nullptr;

float pageHeight() { return pf::Screen::main().bounds().size.height - 64; }

// The pair of fixtures of one contact.
struct MyContact {
    b2Fixture* fixtureA;
    b2Fixture* fixtureB;
    bool operator==(const MyContact& o) const { return fixtureA == o.fixtureA && fixtureB == o.fixtureB; }
};

class MyContactListener : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override {
        MyContact c{contact->GetFixtureA(), contact->GetFixtureB()};
        contacts_.push_back(c);
        if (currentPage) currentPage->contactBegan(c.fixtureA, c.fixtureB);
    }
    void EndContact(b2Contact* contact) override {
        MyContact c{contact->GetFixtureA(), contact->GetFixtureB()};
        for (auto it = contacts_.begin(); it != contacts_.end(); ++it)
            if (*it == c) {
                contacts_.erase(it);
                break;
            }
    }
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

private:
    std::vector<MyContact> contacts_;
};

}  // namespace

// The world, its walls and one body per kind; the listener outlives no world it listens to.
struct JVMeMsgPopoViewController::Physics {
    MyContactListener listener;
    b2World world{b2Vec2(0, 0)};
    b2Body* ground = nullptr;
    std::array<b2Body*, 7> bodies{};

    Physics() {
        ++liveWorldCount;
        world.SetContactListener(&listener);
    }
    ~Physics() { --liveWorldCount; }
};

// ---- Layout -------------------------------------------------------------------------------------------

JVMeMsgPopoViewController::JVMeMsgPopoViewController() = default;

JVMeMsgPopoViewController::~JVMeMsgPopoViewController() {
    if (currentPage == this) currentPage = nullptr;
}

void JVMeMsgPopoViewController::loadView() {
    setView(pf::make<pf::View>(pf::Rect(0, 0, pf::Screen::main().bounds().size.width, pageHeight())));
}

void JVMeMsgPopoViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    currentPage = this;
    auto ground = pf::make<pf::ImageView>(view()->frame());
    ground->setImage(themeManager().themedImageNamed("popo_ground_bg"));
    ground->setUserInteractionEnabled(true);
    view()->addSubview(ground);
    for (int32_t type : kAddOrder) {
        const Start& start = startOf(type);
        auto bubble = pf::make<JVMePopoView>(start.frame, type);
        bubble->setTag(type);
        bubbles_[size_t(type)] = bubble;
        view()->addSubview(bubble);
    }
    startPhysicalWorld();
}

void JVMeMsgPopoViewController::viewDidUnload() {
    stopPopos();
    for (auto& b : bubbles_) {
        if (b) b->removeFromSuperview();
        b = nullptr;
    }
    physics_.reset();
}

void JVMeMsgPopoViewController::startPhysicalWorld() {
    // A reload gets one new world: the old one goes with its bodies and its listener.
    physics_ = std::make_unique<Physics>();
    const float W = pf::Screen::main().bounds().size.width;
    createGround(pf::Size(W, pageHeight()));
    for (int32_t type : kBodyOrder) {
        const auto& bubble = bubbles_[size_t(type)];
        addBody(type, bubble->center(), bubble->frame().size.width / 2);
    }
    for (int32_t type : kBodyOrder) {
        b2Body* body = physics_->bodies[size_t(type)];
        body->SetAwake(true);
        const pf::Point v = startOf(type).velocity;
        body->SetLinearVelocity(b2Vec2(v.x, v.y));
    }
}

void JVMeMsgPopoViewController::createGround(pf::Size size) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(0, 0);
    physics_->ground = physics_->world.CreateBody(&def);
    const float W = size.width, H = size.height;
    const b2Vec2 edges[][2] = {
        {{1, 1}, {W - 1, 1}},          // bottom
        {{W - 1, H - 1}, {1, H - 1}},  // top
        {{1, H - 1}, {1, 1}},          // left
        {{W - 1, 1}, {W - 1, H - 1}},  // right
    };
    for (const auto& e : edges) {
        b2EdgeShape edge;
        edge.SetTwoSided(e[0], e[1]);
        physics_->ground->CreateFixture(&edge, 0);
    }
}

void JVMeMsgPopoViewController::addBody(int32_t type, pf::Point viewCenter, float radius) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(viewCenter.x, pageHeight() - viewCenter.y);
    physics_->bodies[size_t(type)] = physics_->world.CreateBody(&def);
    setBody(type, radius);
}

void JVMeMsgPopoViewController::setBody(int32_t type, float radius) {
    if (!physics_) return;
    b2Body* body = physics_->bodies[size_t(type)];
    if (!body) return;
    if (b2Fixture* fixture = body->GetFixtureList()) {
        static_cast<b2CircleShape*>(fixture->GetShape())->m_radius = radius;
        body->ResetMassData();
        return;
    }
    b2CircleShape circle;
    circle.m_radius = radius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.friction = 0;
    fixture.restitution = 1;
    fixture.density = 1;
    fixture.isSensor = false;
    fixture.filter.categoryBits = 1;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    body->CreateFixture(&fixture);
}

// ---- Lifecycle ----------------------------------------------------------------------------------------

void JVMeMsgPopoViewController::viewWillAppear(bool animated) {
    JovaBaseViewController::viewWillAppear(animated);
    if (userChanged()) setUserChanged(false);
    view()->setAlpha(1);
    runPopos();
    dataEngine().refreshUnreadMessageCount();
}

void JVMeMsgPopoViewController::viewWillDisappear(bool animated) {
    JovaBaseViewController::viewWillDisappear(animated);
    stopPopos();
}

// ---- Counts -------------------------------------------------------------------------------------------

float JVMeMsgPopoViewController::radiusForCount(int32_t count) {
    const float c = float(count) / 6.0f;
    const float a = c < 1 ? 10 * c : 10;
    const float m = std::max(0.0f, c - 1);
    const float b = m < 2 ? 3 * m : 6;
    return kStartRadius + a + b;
}

void JVMeMsgPopoViewController::setPopoUnreadCount(const pf::Dictionary* userInfo) {
    struct Key {
        const char* key;
        int32_t type;
    };
    static const Key keys[] = {
        {kKeyOfAtmeCommentCount, JVMePopoView::AtMe},   {kKeyOfAtmeDiscussCount, JVMePopoView::AtMe},
        {kKeyOfCommentCount, JVMePopoView::Comment},    {kKeyOfPraiseCount, JVMePopoView::Praise},
        {kKeyOfLetterCount, JVMePopoView::Message},     {kKeyOfAdviceCount, JVMePopoView::Notice},
        {kKeyOfDynamicCount, JVMePopoView::FriendNews},
    };
    if (userInfo && bubbles_[1]) {
        for (const Key& k : keys) {
            if (!userInfo->has(k.key)) continue;
            int32_t n = (*userInfo)[k.key].intValue();
            // The @me bubble shows both kinds of mention together.
            if (std::string_view(k.key) == kKeyOfAtmeCommentCount) n += runInfo().unreadMentionDiscussCount();
            if (std::string_view(k.key) == kKeyOfAtmeDiscussCount) n += runInfo().unreadMentionCommentCount();
            counts_[size_t(k.type)] = n;
            const float r = radiusForCount(n);
            const auto& bubble = bubbles_[size_t(k.type)];
            bubble->setPopoCount(n, r);
            setBody(k.type, r);
            bubble->setNeedLightBlue(n > 0);
            b2Body* body = physics_ ? physics_->bodies[size_t(k.type)] : nullptr;
            if (n >= 1 && body && body->GetType() != b2_staticBody) {
                body->SetAwake(true);
                body->SetLinearVelocity(b2Vec2(-15, -20));
            }
        }
    }
    int32_t sum = 0;
    for (int32_t type = 1; type <= 6; ++type) sum += counts_[size_t(type)];
    if (auto me = JVMeViewController::currentInstance()) me->setUnreadPopoCountInNavBar(sum);
}

int32_t JVMeMsgPopoViewController::count(int32_t type) const {
    return type >= 1 && type <= 6 ? counts_[size_t(type)] : 0;
}

pf::Ref<JVMePopoView> JVMeMsgPopoViewController::bubble(int32_t type) const {
    return type >= 1 && type <= 6 ? bubbles_[size_t(type)] : nullptr;
}

// ---- Physics ------------------------------------------------------------------------------------------

void JVMeMsgPopoViewController::runPopos() {
    if (gameTimer_) {
        lifetime().remove(gameTimer_);
        gameTimer_->invalidate();
    }
    gameTimer_ = pf::DisplayLink::create([this](pf::DisplayLink&) { updateDisplay(); });
    gameTimer_->start();
    lifetime().add(gameTimer_);
    for (size_t type = 1; type < bubbles_.size(); ++type) {
        const auto& bubble = bubbles_[type];
        if (restingBreathers_[type] && bubble && !bubble->animationForKey("breathe") && !bubble->animationForKey("dap"))
            startBreathe(bubble, 1);  // from its shape at rest, so it does not jump
    }
    restingBreathers_.fill(false);
}

void JVMeMsgPopoViewController::stopPopos() {
    // Off screen the bubbles rest: no breathing is animated for a page nobody sees. A dap
    // taken away brings a breathe back, so that goes after it.
    for (size_t type = 1; type < bubbles_.size(); ++type) {
        const auto& bubble = bubbles_[type];
        if (!bubble) continue;
        restingBreathers_[type] =
            restingBreathers_[type] || bubble->animationForKey("breathe") || bubble->animationForKey("dap");
        bubble->removeAnimation("dap");
        bubble->removeAnimation("breathe");
    }
    if (!gameTimer_) return;
    lifetime().remove(gameTimer_);
    gameTimer_->invalidate();
    gameTimer_ = nullptr;
}

int JVMeMsgPopoViewController::liveWorlds() { return liveWorldCount; }

size_t JVMeMsgPopoViewController::bodyCount() const {
    return physics_ ? size_t(physics_->world.GetBodyCount()) - (physics_->ground ? 1 : 0) : 0;
}

void JVMeMsgPopoViewController::reflectVelocityX(int32_t type) {
    b2Body* body = physics_->bodies[size_t(type)];
    b2Vec2 v = body->GetLinearVelocity();
    if (v.x != 0 || v.y != 0) body->SetLinearVelocity(b2Vec2(-v.x, v.y));
}

void JVMeMsgPopoViewController::reflectVelocityY(int32_t type) {
    b2Body* body = physics_->bodies[size_t(type)];
    b2Vec2 v = body->GetLinearVelocity();
    if (v.x != 0 || v.y != 0) body->SetLinearVelocity(b2Vec2(v.x, -v.y));
}

void JVMeMsgPopoViewController::updateDisplay() {
    if (!physics_) return;
    JVMeMsgPopoViewController* previous = currentPage;
    currentPage = this;
    physics_->world.Step(1.0f / 60.0f, 10, 2);
    currentPage = previous ? previous : this;
    const float h = pageHeight();
    const float atMeHalf = bubbles_[JVMePopoView::AtMe]->frame().size.width / 2;
    for (int32_t type : kFrameOrder) {
        const auto& view = bubbles_[size_t(type)];
        b2Body* body = physics_->bodies[size_t(type)];
        const float k = view->frame().size.width / 2 - 10;
        const b2Vec2 p = body->GetPosition();
        const float x = p.x, y = h - p.y;
        view->setCenter(pf::Point(x, y));
        bool flipX = false, flipY = false;
        switch (type) {
            case JVMePopoView::FriendNews:
                flipX = x + k > 180;
                flipY = y + k > 180;
                break;
            case JVMePopoView::Message:
                flipX = x - k < 180;
                flipY = y + k > 180;
                break;
            case JVMePopoView::Notice:
                flipX = x - k < 100 || x + k > 220;
                flipY = y + atMeHalf > 180;
                break;
            case JVMePopoView::AtMe:
                flipX = x - k < 100 || x + k > 220;
                flipY = y - k < 180;
                break;
            case JVMePopoView::Praise:
                flipX = x + k > 180;
                flipY = y - k < 180;
                break;
            case JVMePopoView::Comment:
                flipX = x - k < 180;
                flipY = y - k < 180;
                break;
            default: break;
        }
        if (flipX) reflectVelocityX(type);
        if (flipY) reflectVelocityY(type);
    }
}

pf::Point JVMeMsgPopoViewController::bodyPosition(int32_t type) const {
    b2Body* body = physics_ ? physics_->bodies[size_t(type)] : nullptr;
    return body ? pf::Point(body->GetPosition().x, body->GetPosition().y) : pf::Point();
}

pf::Point JVMeMsgPopoViewController::bodyVelocity(int32_t type) const {
    b2Body* body = physics_ ? physics_->bodies[size_t(type)] : nullptr;
    return body ? pf::Point(body->GetLinearVelocity().x, body->GetLinearVelocity().y) : pf::Point();
}

void JVMeMsgPopoViewController::setBodyState(int32_t type, pf::Point viewCenter, pf::Point velocity) {
    b2Body* body = physics_ ? physics_->bodies[size_t(type)] : nullptr;
    if (!body) return;
    body->SetTransform(b2Vec2(viewCenter.x, pageHeight() - viewCenter.y), 0);
    body->SetAwake(true);
    body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    bubbles_[size_t(type)]->setCenter(viewCenter);
}

// ---- Animations ---------------------------------------------------------------------------------------

void JVMeMsgPopoViewController::contactBegan(const void* fixtureA, const void* fixtureB) {
    if (!physics_) return;
    for (int32_t type : kContactOrder) {
        b2Body* body = physics_->bodies[size_t(type)];
        if (!body) continue;
        auto owns = [body](const void* f) { return f && static_cast<const b2Fixture*>(f)->GetBody() == body; };
        if (owns(fixtureA) || owns(fixtureB)) startDapping(bubbles_[size_t(type)]);
    }
}

const std::vector<double>& JVMeMsgPopoViewController::dapKeyTimes() {
    // Seven values need seven times; the wobble's last swing gets its own, between 0.7 and the end.
    static const std::vector<double> times{0, 0.12, 0.26, 0.46, 0.7, 0.85, 1.0};
    return times;
}

void JVMeMsgPopoViewController::startDapping(const pf::Ref<pf::View>& view) {
    if (!view) return;
    auto dap = pf::make<pf::KeyframeAnimation>(pf::KeyframeAnimation::Transform);
    using T = pf::AffineTransform;
    dap->setTransformValues({view->presentation().transform, T::scale(1.06f, 0.92f), T::scale(0.96f, 1.04f),
                             T::scale(1.03f, 0.95f), T::scale(0.99f, 1.02f), T::scale(1.01f, 0.97f),
                             T::scale(1.0f, 1.01f)});
    dap->setKeyTimes(dapKeyTimes());
    dap->setDuration(0.6);
    pf::Weak<pf::View> weakView = view;
    pf::Weak<JVMeMsgPopoViewController> page = self<JVMeMsgPopoViewController>();
    dap->setDidStop([weakView, page](bool) {
        auto v = weakView.lock();
        auto p = page.lock();
        if (v && p) p->startBreathe(v, 0);
    });
    view->removeAnimation("breathe");
    view->addAnimation(dap, "dap");
}

void JVMeMsgPopoViewController::startBreathe(const pf::Ref<pf::View>& view, int32_t type) {
    // A dap still running owns the transform; its own end brings the breathing back.
    if (!view || view->animationForKey("dap")) return;
    using T = pf::AffineTransform;
    T first = view->hasPresentation() ? view->presentation().transform
                                      : (type == 0 ? T::scale(1.05f, 0.94f) : T::scale(1, 1));
    auto breathe = pf::make<pf::KeyframeAnimation>(pf::KeyframeAnimation::Transform);
    breathe->setTransformValues({first, T::scale(0.96f, 1.03f), T::scale(1.05f, 0.94f)});
    breathe->setAutoreverses(true);
    breathe->setRepeatCount(pf::KeyframeAnimation::repeatForever());
    breathe->setDuration(3.0);
    view->addAnimation(breathe, "breathe");
}

void JVMeMsgPopoViewController::startGleaming(const pf::Ref<pf::View>& view, std::function<void()> completion) {
    startDapping(view);
    auto disc = pf::make<JVMeView>(pf::Rect(0, 0, view->frame().size.width, view->frame().size.height));
    disc->setBackgroundColor(pf::Color::clear());
    view->addSubview(disc);
    auto shine = pf::make<pf::KeyframeAnimation>(pf::KeyframeAnimation::Opacity);
    shine->setNumberValues({0.7f, 0.0f});
    shine->setRemovedOnCompletion(false);
    pf::Weak<pf::View> weakDisc = disc;
    shine->setDidStop([weakDisc, completion = std::move(completion)](bool) {
        if (auto d = weakDisc.lock()) d->removeFromSuperview();
        if (completion) completion();
    });
    disc->addAnimation(shine, "shine");
}

// ---- Taps ---------------------------------------------------------------------------------------------

double JVMeMsgPopoViewController::distanceOfPoint(pf::Point a, pf::Point b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

void JVMeMsgPopoViewController::touchesEnded(const pf::TouchSet& touches, const pf::Event&) {
    if (touches.empty() || !isViewLoaded()) return;
    tapAt(touches.front()->locationInView(view().get()));
}

void JVMeMsgPopoViewController::tapAt(pf::Point point) {
    for (int32_t type : kTapOrder) {
        const auto& bubble = bubbles_[size_t(type)];
        if (!bubble) continue;
        if (distanceOfPoint(point, bubble->presentation().center) >= bubble->frame().size.width / 2) continue;
        if (!isPopoClicked_) {
            isPopoClicked_ = true;
            pf::Weak<JVMeMsgPopoViewController> page = self<JVMeMsgPopoViewController>();
            startGleaming(bubble, [page, type] {
                auto p = page.lock();
                if (!p) return;
                p->openList(type);
                p->isPopoClicked_ = false;
            });
        }
        return;
    }
}

void JVMeMsgPopoViewController::openList(int32_t type) {
    switch (type) {
        case JVMePopoView::Message: return messagesClicked();
        case JVMePopoView::Praise: return myPraiseClicked();
        case JVMePopoView::AtMe: return atMeClicked();
        case JVMePopoView::Notice: return noticesClicked();
        case JVMePopoView::Comment: return commentsClicked();
        case JVMePopoView::FriendNews: return friendNewsClicked();
        default: return;
    }
}

void JVMeMsgPopoViewController::friendNewsClicked() {
    JVMeViewController::customPushViewController(JVMeViewController::screenNamed("JVMeNewsFeedListViewController", {}),
                                                 true);
}

void JVMeMsgPopoViewController::messagesClicked() {
    JVMeViewController::customPushViewController(
        JVMeViewController::screenNamed("JVMeMsgListViewController", {{"type", 2}}), true);
}

void JVMeMsgPopoViewController::noticesClicked() {
    JVMeViewController::customPushViewController(
        JVMeViewController::screenNamed("JVMeMsgListViewController", {{"type", 3}}), true);
}

void JVMeMsgPopoViewController::myPraiseClicked() {
    JVMeViewController::customPushViewController(
        JVMeViewController::screenNamed("JVMePraiseAndCommentInfoListViewController", {{"listType", 3}}), true);
}

void JVMeMsgPopoViewController::atMeClicked() {
    JVMeViewController::customPushViewController(JVMeViewController::screenNamed("JVMeAtMeInfoListViewController", {}),
                                                 true);
}

void JVMeMsgPopoViewController::commentsClicked() {
    JVMeViewController::customPushViewController(
        JVMeViewController::screenNamed("JVMePraiseAndCommentInfoListViewController", {{"listType", 2}}), true);
}
