/*
 * Formats and parses dates with ICU, and splits a date into calendar fields and back. Each public
 * call first turns an empty zone id into the default zone: the override if one is set, otherwise
 * the host zone, found once. It then takes a formatter or calendar from a per-thread cache keyed
 * by what built it, so ICU objects are never shared across threads. Unknown zone ids fall back to
 * GMT. If a formatter cannot be built, format answers an empty string and parse answers nullopt.
 */
#include "pf/foundation/DateFormat.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "pf/foundation/internal/IcuText.h"

namespace pf {

namespace {

std::mutex& defaultZoneLock() {
    static std::mutex lock;
    return lock;
}
std::string& defaultZoneOverride() {
    // Heap string that is never destroyed; empty means no override is set.
    static std::string& id = *new std::string();
    return id;
}

using icutext::toUnicode;

std::string systemZone() {
    // Detected once per process; an empty id or "Etc/Unknown" becomes "UTC".
    static const std::string id = [] {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
        icu::UnicodeString uid;
        std::string out;
        if (zone) zone->getID(uid).toUTF8String(out);
        return out.empty() || out == "Etc/Unknown" ? std::string("UTC") : out;
    }();
    return id;
}

std::string resolveZone(std::string_view id) { return id.empty() ? DateFormat::defaultTimeZone() : std::string(id); }

icu::TimeZone* createZone(const std::string& id) {
    icu::TimeZone* zone = icu::TimeZone::createTimeZone(toUnicode(id));
    // For an id it does not know, createTimeZone answers ICU's unknown-zone object instead of
    // null. The comparison catches that object and replaces it with a GMT clone.
    if (*zone == icu::TimeZone::getUnknown()) {
        delete zone;
        zone = icu::TimeZone::getGMT()->clone();
    }
    return zone;
}

// ICU formatters and calendars are not safe to share between threads, and are slow to build,
// so each thread keeps its own, keyed by what built them.
icu::SimpleDateFormat* formatterFor(std::string_view pattern, std::string_view locale, const std::string& zone) {
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> cache;
    std::string key;
    // The three parts are joined by a 0x1f separator, so pattern "ab" with locale "c" gets a
    // different key from "a" with "bc".
    key.append(pattern).append(1, '\x1f').append(locale).append(1, '\x1f').append(zone);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    auto f =
        std::make_unique<icu::SimpleDateFormat>(toUnicode(pattern), icu::Locale(std::string(locale).c_str()), status);
    if (U_FAILURE(status)) return nullptr;
    // The formatter takes ownership of the zone object. Non-lenient parsing rejects text that does
    // not follow the pattern.
    f->adoptTimeZone(createZone(zone));
    f->setLenient(false);
    // Clearing frees formatters that earlier calls returned; each caller uses its pointer only
    // within its own call.
    if (cache.size() > 64) cache.clear();  // patterns are few; this only bounds a runaway caller
    return cache.emplace(std::move(key), std::move(f)).first->second.get();
}

icu::Calendar* calendarFor(const std::string& zone) {
    thread_local std::map<std::string, std::unique_ptr<icu::Calendar>> cache;
    auto it = cache.find(zone);
    if (it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the zone object created here.
    auto c = std::make_unique<icu::GregorianCalendar>(createZone(zone), status);
    if (U_FAILURE(status)) return nullptr;
    return cache.emplace(zone, std::move(c)).first->second.get();
}

}  // namespace

DateFormat::DateFormat(std::string pattern, std::string locale, std::string timeZone)
    : pattern_(std::move(pattern)), locale_(std::move(locale)), timeZone_(std::move(timeZone)) {}

std::string DateFormat::format(Date date) const { return format(date, pattern_, locale_, timeZone_); }
std::optional<Date> DateFormat::parse(std::string_view text) const { return parse(text, pattern_, locale_, timeZone_); }

std::string DateFormat::format(Date date, std::string_view pattern, std::string_view locale,
                               std::string_view timeZone) {
    icu::SimpleDateFormat* f = formatterFor(pattern, locale, resolveZone(timeZone));
    if (!f) return {};
    icu::UnicodeString out;
    f->format(UDate(date.secondsSince1970 * 1000.0), out);
    std::string s;
    out.toUTF8String(s);
    return s;
}

std::optional<Date> DateFormat::parse(std::string_view text, std::string_view pattern, std::string_view locale,
                                      std::string_view timeZone) {
    icu::SimpleDateFormat* f = formatterFor(pattern, locale, resolveZone(timeZone));
    if (!f) return std::nullopt;
    icu::UnicodeString input = toUnicode(text);
    icu::ParsePosition pos(0);
    UDate d = f->parse(input, pos);
    // Parse must consume the whole text. Trailing characters after a full match leave the index
    // short of the length, and the call gives nullopt.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length()) return std::nullopt;
    return Date(d / 1000.0);
}

DateComponents DateFormat::components(Date date, std::string_view timeZone) {
    DateComponents c;
    icu::Calendar* cal = calendarFor(resolveZone(timeZone));
    if (!cal) return c;
    UErrorCode status = U_ZERO_ERROR;
    // Fractional seconds are dropped first, with floor, so -0.5 becomes -1 second and not 0; ICU
    // takes milliseconds.
    cal->setTime(UDate(std::floor(date.secondsSince1970) * 1000.0), status);
    // The extended year numbers years before 1 as 0, -1 and so on, with no era. ICU counts months
    // from 0, so 1 is added here. The weekday is ICU's 1 for Sunday through 7 for Saturday.
    c.year = cal->get(UCAL_EXTENDED_YEAR, status);
    c.month = cal->get(UCAL_MONTH, status) + 1;
    c.day = cal->get(UCAL_DATE, status);
    c.hour = cal->get(UCAL_HOUR_OF_DAY, status);
    c.minute = cal->get(UCAL_MINUTE, status);
    c.second = cal->get(UCAL_SECOND, status);
    c.weekday = cal->get(UCAL_DAY_OF_WEEK, status);
    c.dayOfYear = cal->get(UCAL_DAY_OF_YEAR, status);
    return c;
}

Date DateFormat::dateFromComponents(const DateComponents& c, std::string_view timeZone) {
    icu::Calendar* cal = calendarFor(resolveZone(timeZone));
    if (!cal) return Date();
    // The cached calendar is cleared and made lenient, so out-of-range fields roll over: month 13
    // becomes January of the next year.
    cal->clear();
    cal->setLenient(true);
    cal->set(UCAL_EXTENDED_YEAR, c.year);
    cal->set(UCAL_MONTH, c.month - 1);
    cal->set(UCAL_DATE, c.day);
    cal->set(UCAL_HOUR_OF_DAY, c.hour);
    cal->set(UCAL_MINUTE, c.minute);
    cal->set(UCAL_SECOND, c.second);
    UErrorCode status = U_ZERO_ERROR;
    UDate d = cal->getTime(status);
    // An ICU error answers Date(), zero seconds.
    return U_SUCCESS(status) ? Date(d / 1000.0) : Date();
}

void DateFormat::setDefaultTimeZone(std::string_view id) {
    std::lock_guard guard(defaultZoneLock());
    defaultZoneOverride() = std::string(id);
}

std::string DateFormat::defaultTimeZone() {
    {
        std::lock_guard guard(defaultZoneLock());
        // The override is read under the lock and returned as a copy; without one, the host zone
        // is used.
        if (!defaultZoneOverride().empty()) return defaultZoneOverride();
    }
    return systemZone();
}

}  // namespace pf
