#include "pf/foundation/Transliterator.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <mutex>

namespace pf {

namespace {

// One ICU transliterator per id. transliterate() is const but ICU does not promise it is safe
// to run concurrently on one instance, so each use holds the entry's lock.
struct CachedTransliterator {
    std::mutex lock;
    std::unique_ptr<icu::Transliterator> transliterator;
};

CachedTransliterator* entryFor(std::string_view id) {
    static std::mutex cacheLock;
    // Shared by every thread and kept to the process's end.
    static auto& cache = *new std::map<std::string, std::unique_ptr<CachedTransliterator>, std::less<>>();
    std::lock_guard guard(cacheLock);
    if (auto it = cache.find(id); it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), int32_t(id.size()))), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !t) return nullptr;
    auto entry = std::make_unique<CachedTransliterator>();
    entry->transliterator = std::move(t);
    CachedTransliterator* raw = entry.get();
    cache.emplace(std::string(id), std::move(entry));
    return raw;
}

}  // namespace

std::optional<std::string> Transliterator::transform(std::string_view text, std::string_view id) {
    CachedTransliterator* entry = entryFor(id);
    if (!entry) return std::nullopt;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    {
        std::lock_guard guard(entry->lock);
        entry->transliterator->transliterate(u);
    }
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::string Transliterator::pinyin(std::string_view text, bool toneMarks) {
    return transform(text, toneMarks ? "Han-Latin" : "Han-Latin; Latin-ASCII").value_or(std::string(text));
}

}  // namespace pf
