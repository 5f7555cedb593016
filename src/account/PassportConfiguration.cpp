/*
 * Reads the passport host, the default mail domain and the mail-suffix list through
 * pf::Configuration, each with a built-in default, and builds passport page URLs from the host.
 */
#include "account/PassportConfiguration.h"

#include "pf/foundation/Configuration.h"

namespace PassportConfiguration {

std::string host() {
    return pf::Configuration::url("K5_PASSPORT_HOST", "PassportHost", "https://passport.xinggang.example");
}

std::string defaultMailDomain() {
    return pf::Configuration::value("K5_PASSPORT_MAIL_DOMAIN", "PassportMailDomain", "xinggang.com");
}

std::vector<std::string> mailSuffixes() {
    // Three of the maker's own mail domains, one common outside service, three more of the
    // maker's, three more outside services.
    std::string list = pf::Configuration::value(
        "K5_PASSPORT_MAIL_SUFFIXES", "PassportMailSuffixes",
        "@xinggang.com,@xinggang.cn,@vip.xinggang.com,@qq.com,@mail.xinggang.com,@xg.cn,@yeah.xinggang.com,"
        "@163.com,@126.com,@sina.com");
    std::vector<std::string> suffixes;
    size_t start = 0;
    // Splits on commas and drops empty pieces, so "@a.com,,@b.cn," gives two suffixes and an empty
    // list gives none; the loop ends once start moves past the end of the string.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) suffixes.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return suffixes;
}

std::string pageURL(const std::string& path) { return host() + path + "?product=jova"; }

}  // namespace PassportConfiguration
