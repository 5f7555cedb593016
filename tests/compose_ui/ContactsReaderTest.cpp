/*
 * Tests AddressBookGetter on two paths. The first parses vCard text straight into records of names
 * and normalised phone numbers. The second asks for access to an address-book file and then reads
 * the records through getAllPhoneNumbers. Access is answered later through a callback, and a
 * missing file means refusal and no list. The file path is shared static state, so the second test
 * clears it at the end.
 */
#include <gtest/gtest.h>

#include "compose/input/AddressBookGetter.h"
#include "pf/foundation/FileManager.h"
#include "support/runtime/Idle.h"
#include "support/base/TempDir.h"

namespace {

// Four cards: one has two numbers with punctuation, one has only a given name, one has no number,
// and one has an item-prefixed number folded onto a continuation line that begins with a space.
const char* kCards =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;三;;;\r\nTEL;TYPE=CELL:(010) 1234-5678\r\n"
    "TEL:+86 139-0000-0000\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nN:;Alice;;;\r\nTEL:555 01#2\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nN:无号码;人;;;\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nN:李;四;小;;\r\nitem1.TEL:1860000\r\n 1111\r\nEND:VCARD\r\n";

// Parsing keeps digits, a leading "+" and "#", and drops spaces, brackets and dashes. For example,
// "(010) 1234-5678" becomes "01012345678". Empty name parts come back as empty strings.
TEST(ContactsReader, RecordsOfContactsWithNumbers) {
    pf::Array records = AddressBookGetter::recordsFromVCard(kCards);
    ASSERT_EQ(records.size(), 3u);  // the contact without a number gives none
    EXPECT_EQ(records[0]["fullname"].stringValue(), "张三");
    EXPECT_EQ(records[0]["last"].stringValue(), "张");
    EXPECT_EQ(records[0]["firstname"].stringValue(), "三");
    ASSERT_TRUE(records[0]["phoneArray"].asArray());
    EXPECT_EQ((*records[0]["phoneArray"].asArray())[0].stringValue(), "01012345678");
    EXPECT_EQ((*records[0]["phoneArray"].asArray())[1].stringValue(), "+8613900000000");
    EXPECT_EQ(records[1]["fullname"].stringValue(), "Alice");
    EXPECT_EQ(records[1]["middle"].stringValue(), "");
    EXPECT_EQ(records[1]["last"].stringValue(), "");
    EXPECT_EQ((*records[1]["phoneArray"].asArray())[0].stringValue(), "55501#2");
    // The folded line is joined before cleaning, so "1860000" and "1111" become one number.
    EXPECT_EQ(records[2]["fullname"].stringValue(), "李小四");  // last, middle, first
    EXPECT_EQ((*records[2]["phoneArray"].asArray())[0].stringValue(), "18600001111");
}

// The file is set before access is asked, and it does not exist yet, so the first request is
// refused.
TEST(ContactsReader, AccessIsAnsweredByCallbackAndRefusedMeansNoList) {
    pftest::TempDir dir;
    const std::string file = dir.path() + "/contacts.vcf";
    AddressBookGetter::setAddressBookFile(file);
    std::optional<bool> answer;
    AddressBookGetter::requestAccess([&](bool granted) { answer = granted; });
    // The callback only runs once pending work is drained, never inside requestAccess itself.
    EXPECT_FALSE(answer.has_value());  // never answered while the caller waits
    pftest::runUntilIdle();
    EXPECT_EQ(answer, false);
    // After a refusal, getAllPhoneNumbers returns no value at all rather than an empty list.
    EXPECT_FALSE(AddressBookGetter::getAllPhoneNumbers().has_value());

    ASSERT_TRUE(pf::FileManager::writeFile(file, std::string_view(kCards)));
    // Once the file exists, a new request is granted, and the records come back sorted in the
    // order the comment below gives, not in file order.
    AddressBookGetter::requestAccess([&](bool granted) { answer = granted; });
    pftest::runUntilIdle();
    EXPECT_EQ(answer, true);
    auto records = AddressBookGetter::getAllPhoneNumbers();
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ((*records)[0]["fullname"].stringValue(), "Alice");  // "alice" < "lixiaosi" < "zhangsan"
    EXPECT_EQ((*records)[2]["fullname"].stringValue(), "张三");
    // The path is cleared so that later tests do not read this temporary file.
    AddressBookGetter::setAddressBookFile({});
}

}  // namespace
