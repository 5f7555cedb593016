// The contacts that have at least one phone number, as name records sorted by the pinyin of the
// full name (last, middle, first name). This desktop has no address book service: the contacts
// are read from a vCard file (by default "contacts.vcf" in the documents folder), and access is
// granted when that file can be read. Access is answered by callback, never by blocking.
//
//   AddressBookGetter::requestAccess([](bool granted) { if (granted) use(AddressBookGetter::getAllPhoneNumbers()); });
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "pf/foundation/Value.h"

class AddressBookGetter {
public:
    // Answers on the main run loop, after the caller has returned.
    static void requestAccess(std::function<void(bool granted)> done);
    // The last answer of requestAccess (false before the first one).
    static bool isAccessGranted();
    // The records ("firstLetter", "firstname", "middle", "last", "phoneArray", "fullname"), or
    // nullopt without access.
    static std::optional<pf::Array> getAllPhoneNumbers();

    // The records of a vCard text, in file order, unsorted.
    static pf::Array recordsFromVCard(const std::string& text);
    // Every "-", "(", ")" and " " removed.
    static std::string cleanPhoneNumber(const std::string& number);

    // Where the contacts come from; empty brings back the default file.
    static void setAddressBookFile(const std::string& path);
    static std::string addressBookFile();
};
