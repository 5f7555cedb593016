/*
 * Tests the dynamic Value type and the ordered Dictionary, then the ClassRegistry that creates
 * objects by class name. The Value tests cover lenient conversions from strings, numbers and
 * booleans, how numbers print as strings, the difference between null and absent keys, order of
 * entries, copies that do not share changes, and equality across numeric kinds. The registry tests
 * check that compile-time type names agree with demangled runtime names, and that registering,
 * creating, kind queries and unregistering behave as named.
 */
#include <gtest/gtest.h>

#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Value.h"

using pf::Value;

// Each row reads one Value four ways. Leading spaces are skipped and trailing junk is ignored ("
// -7abc" gives -7), and fractions truncate toward zero (3.9 gives 3, -3.9 gives -3). "99999999999"
// clamps to INT32_MAX as an int but keeps its full value as a long long. An integer 1 << 40 reads
// as 0 through intValue rather than clamping. "yes" is true yet numerically 0, while "0" and "00x"
// are false.
TEST(Value, LenientNumberReadersFollowThePhone) {
    const struct {
        Value v;
        int32_t i;
        int64_t ll;
        double d;
        bool b;
    } cases[] = {
        {Value("12"), 12, 12, 12.0, true},
        {Value("  -7abc"), -7, -7, -7.0, true},
        {Value("abc"), 0, 0, 0.0, false},
        {Value("3.9"), 3, 3, 3.9, true},
        {Value("99999999999"), INT32_MAX, 99999999999LL, 99999999999.0, true},
        {Value(3.9), 3, 3, 3.9, true},
        {Value(-3.9), -3, -3, -3.9, true},
        {Value(true), 1, 1, 1.0, true},
        {Value("yes"), 0, 0, 0.0, true},
        {Value("0"), 0, 0, 0.0, false},
        {Value("00x"), 0, 0, 0.0, false},
        {Value(), 0, 0, 0.0, false},
        {Value(int64_t(1) << 40), 0, int64_t(1) << 40, 1099511627776.0, true},
    };
    for (const auto& c : cases) {
        // Labels any failure in this iteration with the value's string form, so the failing row
        // can be identified.
        SCOPED_TRACE(c.v.stringValue());
        EXPECT_EQ(c.v.intValue(), c.i);
        EXPECT_EQ(c.v.longLongValue(), c.ll);
        EXPECT_DOUBLE_EQ(c.v.doubleValue(), c.d);
        EXPECT_EQ(c.v.boolValue(), c.b);
    }
}

// Numbers print in their shortest form: 0.1 stays "0.1", 1/3 prints sixteen digits, 3.0 drops its
// fraction, true prints "1", and null prints the empty string.
TEST(Value, NumbersReadAsStringsAsThePhonePrintedThem) {
    EXPECT_EQ(Value(7).stringValue(), "7");
    EXPECT_EQ(Value(0.1).stringValue(), "0.1");
    EXPECT_EQ(Value(1.0 / 3).stringValue(), "0.3333333333333333");
    EXPECT_EQ(Value(3.0).stringValue(), "3");
    EXPECT_EQ(Value(true).stringValue(), "1");
    EXPECT_EQ(Value().stringValue(), "");
}

// d starts null and becomes a dictionary on the first set. A key stored with a null value counts
// as present, yet reads the same as an absent key. Indexing a number by key, or a dictionary by
// integer, yields null instead of failing.
TEST(Value, NullKeyIsPresentButMissingKeyIsNot) {
    Value d;
    d.set("a", Value());
    d.set("b", 2);
    EXPECT_TRUE(d.has("a"));
    EXPECT_TRUE(d["a"].isNull());
    EXPECT_FALSE(d.has("c"));
    EXPECT_TRUE(d["c"].isNull());
    EXPECT_TRUE(d["b"]["x"].isNull());
    EXPECT_TRUE(d[5].isNull());
}

TEST(Value, DictionaryKeepsInsertionOrderAndReplacesInPlace) {
    pf::Dictionary d;
    // Keys go in from k39 down to k0 with value i, so kN holds 39 - N, and k20 (set when i = 19)
    // sits at index 19.
    for (int i = 0; i < 40; ++i) d.set("k" + std::to_string(39 - i), i);
    // Replacing an existing key keeps its position and the count stays at 40.
    d.set("k20", "replaced");
    ASSERT_EQ(d.size(), 40u);
    EXPECT_EQ(d.entries().front().first, "k39");
    EXPECT_EQ(d.entries()[19].second.stringValue(), "replaced");
    EXPECT_EQ(d["k0"].intValue(), 39);
    EXPECT_TRUE(d.remove("k39"));
    EXPECT_FALSE(d.has("k39"));
    // Removing the first entry leaves the other keys reachable with their values unchanged.
    EXPECT_EQ(d["k1"].intValue(), 38);
    EXPECT_EQ(d.size(), 39u);
}

TEST(Value, CopiesDoNotShareChanges) {
    Value a;
    a.set("list", pf::Array{1, 2, 3});
    Value b = a;
    // Appending through b's dictionary leaves a's list at three items, so a copy does not share
    // nested arrays with its source.
    b.asDictionary()->at("list").append(4);
    EXPECT_EQ(a["list"].count(), 3u);
    EXPECT_EQ(b["list"].count(), 4u);
    pf::Dictionary other{{"list", pf::Array{1, 2, 3}}};
    EXPECT_EQ(a, Value(other));
}

TEST(Value, NumbersCompareAcrossKinds) {
    // Numbers compare by value across int, double and bool, but the string "1" never equals the
    // number 1.
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_NE(Value("1"), Value(1));
}

namespace {
class Animal : public pf::Object {};
class Dog : public Animal {};
class Stone : public pf::Object {
public:
    // With only an int constructor, Stone gives the registry nothing to create it from by name
    // alone.
    explicit Stone(int) {}
};
}  // namespace

// Outside any namespace, so that its C++ name is the name it registers under.
class RegistryTestBadge : public pf::Object {
public:
    // No default constructor, so creation by name needs the factory passed to add.
    explicit RegistryTestBadge(int n) : number(n) {}
    int number;
};

namespace registry_test {
class Named : public pf::Object {
public:
    class Nested : public pf::Object {};
};
}  // namespace registry_test

// The name known while compiling is the demangled name, or is not used.
TEST(ClassRegistry, TypeNamesAreTheDemangledNames) {
    // compiledTypeName gives the qualified name for named and nested classes but an empty string
    // for anonymous-namespace types and std::vector<int>. The loop below requires typeName to
    // equal the demangled runtime name in every case either way.
    EXPECT_EQ(pf::detail::compiledTypeName<RegistryTestBadge>(), "RegistryTestBadge");
    EXPECT_EQ(pf::detail::compiledTypeName<registry_test::Named::Nested>(), "registry_test::Named::Nested");
    EXPECT_EQ(pf::detail::compiledTypeName<Dog>(), "");  // anonymous namespace: demangled instead
    EXPECT_EQ(pf::detail::compiledTypeName<std::vector<int>>(), "");
    const std::pair<std::string, std::string> names[] = {
        {pf::typeName<RegistryTestBadge>(), pf::demangledName(typeid(RegistryTestBadge))},
        {pf::typeName<registry_test::Named>(), pf::demangledName(typeid(registry_test::Named))},
        {pf::typeName<registry_test::Named::Nested>(), pf::demangledName(typeid(registry_test::Named::Nested))},
        {pf::typeName<pf::Object>(), pf::demangledName(typeid(pf::Object))},
        {pf::typeName<Dog>(), pf::demangledName(typeid(Dog))},
        {pf::typeName<std::vector<int>>(), pf::demangledName(typeid(std::vector<int>))},
    };
    for (const auto& [compiled, demangled] : names) EXPECT_EQ(compiled, demangled);
}

TEST(ClassRegistry, CreatesByNameAndAnswersKindOf) {
    pf::ClassRegistry::addAs<Animal, pf::Object>("Animal");
    // addAs registers a class under the given name with its parent, which is what isKindOf walks.
    pf::ClassRegistry::addAs<Dog, Animal>("Dog");
    pf::ClassRegistry::addAs<Stone, pf::Object>("Stone");
    auto dog = pf::ClassRegistry::create("Dog");
    ASSERT_TRUE(dog);
    EXPECT_EQ(dog->className(), "Dog");
    EXPECT_TRUE(pf::ClassRegistry::isKindOf(*dog, "Animal"));
    EXPECT_TRUE(pf::ClassRegistry::isKindOf(*dog, "Dog"));
    // isKindOf accepts the class or any registered ancestor, while isMemberOf accepts only the
    // exact class, so Dog is not a member of Animal.
    EXPECT_FALSE(pf::ClassRegistry::isMemberOf(*dog, "Animal"));
    EXPECT_FALSE(pf::ClassRegistry::isKindOf(*dog, "Stone"));
    EXPECT_EQ(pf::ClassRegistry::create("Stone"), nullptr);  // no default constructor
    EXPECT_EQ(pf::ClassRegistry::create("NoSuchClass"), nullptr);
}

TEST(ClassRegistry, AddTakesTheClassesOwnNameAndAFactoryForArguments) {
    EXPECT_FALSE(pf::ClassRegistry::isRegistered("RegistryTestBadge"));  // nothing registers by itself
    // add with no name registers under the class's own name. Without a factory, create still
    // returns null for a class with no default constructor.
    pf::ClassRegistry::add<RegistryTestBadge, pf::Object>();
    EXPECT_TRUE(pf::ClassRegistry::isRegistered("RegistryTestBadge"));
    EXPECT_EQ(pf::ClassRegistry::create("RegistryTestBadge"), nullptr);  // no default constructor
    // Registering again with a factory makes create call it, so the created object carries number
    // 7.
    pf::ClassRegistry::add<RegistryTestBadge, pf::Object>([] { return pf::make<RegistryTestBadge>(7); });
    auto badge = std::dynamic_pointer_cast<RegistryTestBadge>(pf::ClassRegistry::create("RegistryTestBadge"));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->number, 7);
    EXPECT_EQ(badge->className(), "RegistryTestBadge");
    // Taken off again, as a test's stand-in goes with its test.
    pf::ClassRegistry::unregisterClass("RegistryTestBadge");
    EXPECT_FALSE(pf::ClassRegistry::isRegistered("RegistryTestBadge"));
    EXPECT_EQ(pf::ClassRegistry::create("RegistryTestBadge"), nullptr);
    // After unregisterClass, neither the name nor the type lookup finds the class.
    EXPECT_EQ(pf::ClassRegistry::nameOf(typeid(RegistryTestBadge)), std::nullopt);
}
