/*
 * Makes the name model from its three strings and archives them under "OriginHanzi", "PinYin" and
 * "JianPin". encodeWithCoder and initWithCoder must keep the same three keys, or archives written
 * earlier no longer match.
 */
#include "model/HanziAndPinYinModel.h"

#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "model/JVResponseObject.h"

// A static factory, not an initializer: each call makes a new object.
pf::Ref<HanziAndPinYinModel> HanziAndPinYinModel::initWith(std::string hanzi, std::string pinyin, std::string jianPin) {
    auto model = pf::make<HanziAndPinYinModel>();
    model->originHanzi_ = std::move(hanzi);
    model->pinYin_ = std::move(pinyin);
    model->jianPin_ = std::move(jianPin);
    return model;
}

void HanziAndPinYinModel::encodeWithCoder(pf::KeyedArchiver& coder) const {
    coder.encodeObject(JVRead::textOrNull(originHanzi_), "OriginHanzi");
    coder.encodeObject(JVRead::textOrNull(pinYin_), "PinYin");
    coder.encodeObject(JVRead::textOrNull(jianPin_), "JianPin");
}

void HanziAndPinYinModel::initWithCoder(const pf::KeyedUnarchiver& coder) {
    originHanzi_ = coder.decodeString("OriginHanzi");
    pinYin_ = coder.decodeString("PinYin");
    jianPin_ = coder.decodeString("JianPin");
}
