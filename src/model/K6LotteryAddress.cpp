/*
 * Fills a prize form field from a dictionary, with the minimum and maximum lengths read as 32-bit
 * integers.
 */
#include "model/K6LotteryAddress.h"

void K6LotteryAddress::initWithDictionary(const pf::Dictionary& d) {
    addressId_ = JVRead::text(d, "addressId");
    type_ = JVRead::int32(d, "type");
    addressName_ = JVRead::text(d, "addressName");
    content_ = JVRead::text(d, "content");
    minLength_ = JVRead::int32(d, "minLength");
    maxLength_ = JVRead::int32(d, "maxLength");
}
