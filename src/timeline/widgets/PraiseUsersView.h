// The praise row of avatars: up to nine users who praised an info, each with its frame, a
// verified badge for verified users and a button that tells the delegate which user was tapped.
// The positions are made once and then reused, surplus ones hidden.
#pragma once

#include "model/JVResponseObject.h"
#include "pf/ui/Button.h"
#include "pf/ui/View.h"

class JVUser;

class PraiseUserViewDelegate {
public:
    virtual ~PraiseUserViewDelegate() = default;
    virtual void userDidSelect(const pf::Ref<JVUser>& user) = 0;
};

class PraiseUsersView : public pf::View {
public:
    static constexpr int64_t kBackgroundTag = 146;
    static constexpr size_t kMaxUsers = 9;

    PraiseUsersView();
    explicit PraiseUsersView(const pf::Rect& frame);

    pf::Ref<PraiseUserViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(pf::Weak<PraiseUserViewDelegate> d) { delegate_ = std::move(d); }
    const JVList<JVUser>& praises() const { return praises_; }
    void setPraises(JVList<JVUser> praises);

    void updateView();
    void butttonPressed(pf::Ref<pf::Object> sender);

private:
    void customInit();
    size_t count() const { return praises_ ? praises_->size() : 0; }

    pf::Weak<PraiseUserViewDelegate> delegate_;
    JVList<JVUser> praises_;
};
