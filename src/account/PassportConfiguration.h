// The maker's passport system as the passport screens see it: its web host (registration,
// password recovery, terms pages), the mail domain a user name without "@" gets, and the ten
// mail suffixes the completion list offers. Each is read from the environment, then the
// settings store, then the default here:
//
//   host              K5_PASSPORT_HOST            "PassportHost"
//   default domain    K5_PASSPORT_MAIL_DOMAIN     "PassportMailDomain"
//   suffixes          K5_PASSPORT_MAIL_SUFFIXES   "PassportMailSuffixes" (comma-separated, each "@...")
#pragma once

#include <string>
#include <vector>

namespace PassportConfiguration {

std::string host();  // without a trailing slash
std::string defaultMailDomain();
std::vector<std::string> mailSuffixes();
// host() + path + "?product=jova"
std::string pageURL(const std::string& path);

}  // namespace PassportConfiguration
