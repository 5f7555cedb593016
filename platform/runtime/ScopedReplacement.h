// The parts of a scoped replacement of shared objects (pf::PlatformServices, and the system's
// ApiServices and ScreenServices built the same way): each shared object is put in place through
// its setter, which answers the one it replaced, and put back when the scope ends. Replacements
// are made and ended on the main thread and end innermost first, so each puts back exactly what
// it found; ending one while a replacement made inside it is still in place aborts.
//
//   class Replacement : ReplacementScope {
//       ScopedInstall<std::shared_ptr<UrlCache>> urlCache_{set.urlCache, &UrlCache::setShared};
//   };
#pragma once

#include <utility>

namespace pf {

class [[nodiscard]] ReplacementScope {
public:
    [[nodiscard]] ReplacementScope();
    ~ReplacementScope();
    ReplacementScope(const ReplacementScope&) = delete;
    ReplacementScope& operator=(const ReplacementScope&) = delete;

    // How many are in place now (main thread): for the tests' check that none outlives its test.
    static int inPlace();

private:
    const ReplacementScope* outer_;
};

// One object put in place until destroyed: `install` puts a value in place and answers the one
// it replaced. A null value keeps the one in place.
template <class Pointer>
class [[nodiscard]] ScopedInstall {
public:
    using Install = Pointer (*)(Pointer);

    [[nodiscard]] ScopedInstall(Pointer replacement, Install install) : install_(install) {
        if (!replacement) return;
        previous_ = install_(std::move(replacement));
        active_ = true;
    }
    ~ScopedInstall() {
        if (active_) install_(std::move(previous_));
    }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

private:
    Install install_;
    Pointer previous_{};
    bool active_ = false;
};

}  // namespace pf
