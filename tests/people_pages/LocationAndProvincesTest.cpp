// The location stand-in (authorization, filters, start and stop, fixes within the distance
// filter kept back, nothing for a denied service) and the province table of the bundle.
#include <gtest/gtest.h>

#include <algorithm>

#include "pf/foundation/Bundle.h"
#include "pf/foundation/PropertyList.h"
#include "pf/ui/LocationManager.h"

namespace {

// Listener appends every location of each delivered batch to fixes, so one delivery can add
// several, and counts each failure it is told of; the tests hold it in a shared_ptr and pass that
// to setDelegate.
struct Listener : pf::LocationManagerDelegate {
    std::vector<pf::Location> fixes;
    int failures = 0;
    void locationManagerDidUpdateLocations(pf::LocationManager&, const std::vector<pf::Location>& l) override {
        fixes.insert(fixes.end(), l.begin(), l.end());
    }
    void locationManagerDidFail(pf::LocationManager&, const pf::Error&) override { ++failures; }
};

// TearDown calls LocationManager::reset, which clears the static authorization status and the set
// of updating managers; the denied test below relies on this by expecting NotDetermined at its
// start.
class LocationManagerTest : public ::testing::Test {
protected:
    void TearDown() override { pf::LocationManager::reset(); }
};

// With a 200 m distance filter, the 0.0005 degree step of latitude (about 55 m) is held back and
// the 0.01 degree step (about 1.1 km) is passed on. The second step is far past 200 m whether it
// is measured from the first or the second position. deliverLocation returns how many managers
// were told.
TEST_F(LocationManagerTest, StartedManagersHearFixesBeyondTheirFilter) {
    pf::LocationManager::setAuthorizationStatus(pf::LocationManager::Authorized);
    auto listener = std::make_shared<Listener>();
    auto manager = pf::make<pf::LocationManager>();
    manager->setDelegate(listener);
    manager->setDistanceFilter(200);
    manager->setDesiredAccuracy(pf::LocationManager::kAccuracyBest);
    // Nothing is told here, because only started managers are counted; the delegate and filter are
    // already set.
    EXPECT_EQ(pf::LocationManager::deliverLocation({22.54, 114.06}), 0u) << "not started";
    manager->startUpdatingLocation();
    EXPECT_EQ(pf::LocationManager::updatingCount(), 1u);
    EXPECT_EQ(pf::LocationManager::deliverLocation({22.5400, 114.0600}), 1u);
    EXPECT_EQ(pf::LocationManager::deliverLocation({22.5405, 114.0600}), 0u) << "about 55 m: within the filter";
    EXPECT_EQ(pf::LocationManager::deliverLocation({22.5500, 114.0600}), 1u) << "about 1.1 km";
    // Two locations reach the listener: the first one and the one about 1.1 km away.
    EXPECT_EQ(listener->fixes.size(), 2u);
    // A failure goes to the one updating manager, with no distance filter in the way, so the call
    // returns 1 and the listener counts one.
    EXPECT_EQ(pf::LocationManager::deliverFailure(pf::Error("kCLErrorDomain", 0)), 1u);
    EXPECT_EQ(listener->failures, 1);
    manager->stopUpdatingLocation();
    EXPECT_EQ(pf::LocationManager::updatingCount(), 0u);
    // After stopUpdatingLocation the manager has left the updating set, so this far-off position
    // reaches nobody.
    EXPECT_EQ(pf::LocationManager::deliverLocation({30, 120}), 0u);
}

// Under Denied the started manager is still counted by updatingCount (1 at the end) but receives
// no location, so deliverLocation returns 0 and the listener stays empty.
TEST_F(LocationManagerTest, ADeniedServiceGivesNothing) {
    EXPECT_EQ(pf::LocationManager::authorizationStatus(), pf::LocationManager::NotDetermined);
    pf::LocationManager::setAuthorizationStatus(pf::LocationManager::Denied);
    auto listener = std::make_shared<Listener>();
    auto manager = pf::make<pf::LocationManager>();
    manager->setDelegate(listener);
    manager->startUpdatingLocation();
    EXPECT_EQ(pf::LocationManager::deliverLocation({22.54, 114.06}), 0u);
    EXPECT_TRUE(listener->fixes.empty());
    {
        // gone is destroyed at the closing brace; the count of 1 afterwards holds only the first
        // manager.
        auto gone = pf::make<pf::LocationManager>();
        gone->startUpdatingLocation();
    }
    EXPECT_EQ(pf::LocationManager::updatingCount(), 1u) << "a manager that went away is forgotten";
}

// The array holds 36 names; every one must key a non-empty array. Because the dictionary also has
// exactly 36 entries, its keys are exactly these names.
TEST(ProvinceList, EveryProvinceOfThePickerHasItsCities) {
    const char* provinces[] = {"北京", "上海", "重庆",   "天津", "安徽",   "福建", "甘肃", "广东", "广西",
                               "贵州", "海南", "河北",   "河南", "黑龙江", "湖北", "湖南", "吉林", "江苏",
                               "江西", "辽宁", "内蒙古", "宁夏", "青海",   "山东", "山西", "陕西", "四川",
                               "西藏", "新疆", "云南",   "浙江", "钓鱼岛", "台湾", "香港", "澳门", "海外"};
    auto path = pf::Bundle::main().pathForResource("ProvinceList", "plist");
    ASSERT_TRUE(path);
    auto table = pf::PropertyList::readFile(*path);
    ASSERT_TRUE(table && table->asDictionary());
    EXPECT_EQ(table->asDictionary()->size(), 36u);
    for (const char* p : provinces) {
        auto cities = (*table)[p].asArray();
        ASSERT_TRUE(cities) << p;
        EXPECT_FALSE(cities->empty()) << p;
    }
    // Indexes 0 and 2 check the order of the cities inside the plist's arrays, not only that the
    // cities are there.
    EXPECT_EQ((*table)["北京"][0].stringValue(), "东城区") << "municipalities list their districts";
    EXPECT_EQ((*table)["广东"][2].stringValue(), "深圳");
}

}  // namespace
