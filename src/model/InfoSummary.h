// One item of every info list (timelines, source and subject pages, searches, topics, praises,
// comments, bets): the base of eleven kinds chosen by "infoType". The type factory
// infoSummaryWithDictionary() builds the right kind and measures its text heights once, which the
// timeline cells read; isOrigin is for an item shown quoted inside another. Building through
// initWithDictionary() alone leaves both heights 0. Built on the parse queue, then used on the
// main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class JVUser;

class InfoSummary : public pf::Object, public JVResponseObject {
public:
    // The registered class name of the kind for an info type; "" for every other type.
    static std::string classWithType(int32_t infoType);
    static pf::Ref<InfoSummary> infoSummaryWithDictionary(const pf::Value& dictionary, bool isOrigin = false);

    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(pf::Ref<JVUser>, user, setUser)
    JV_PROPERTY(std::string, infoId, setInfoId)
    JV_PROPERTY(int32_t, infoType, setInfoType)
    JV_PROPERTY(bool, isDeleted, setIsDeleted)
    JV_PROPERTY(std::string, title, setTitle)
    JV_PROPERTY(std::string, subtitle, setSubtitle)  // "slug", else the title
    JV_PROPERTY(std::string, text, setText)          // "digest"
    JV_PROPERTY(int64_t, time, setTime)              // milliseconds
    JV_PROPERTY(int32_t, commentCount, setCommentCount)
    JV_PROPERTY(int32_t, forwardCount, setForwardCount)
    JV_PROPERTY(int32_t, praiseCount, setPraiseCount)
    JV_PROPERTY(bool, praised, setPraised)                    // "praiseFlag"
    JV_PROPERTY(bool, isSubscribed, setIsSubscribed)          // "reservedLive"
    JV_PROPERTY(JVList<JVUser>, praiseUsers, setPraiseUsers)  // never none
    JV_PROPERTY(int64_t, praiseTime, setPraiseTime)
    JV_PROPERTY(std::string, praiseText, setPraiseText)
    JV_PROPERTY(int64_t, pageTime, setPageTime)
    JV_PROPERTY(int32_t, recommendFlag, setRecommendFlag)  // "flag"
    JV_PROPERTY(bool, showPraiseUsers, setShowPraiseUsers)
    JV_PROPERTY(bool, showPraiseTime, setShowPraiseTime)
    JV_PROPERTY(bool, isRich, setIsRich)
    JV_PROPERTY(bool, isTop, setIsTop)
    JV_PROPERTY(float, originTitleHeight, setOriginTitleHeight)
    JV_PROPERTY(float, height, setHeight)

public:
    // The reply carried a "digest", even an empty one, or a text was set: a discussion row lays
    // out a present text apart from a missing one.
    bool hasText() const { return digestGiven_ || !text_.empty(); }

private:
    bool digestGiven_ = false;
};
