/*
 * Writes diagnostic lines to standard error, or to a sink set by setSink, under one mutex, so
 * lines from different threads do not interleave and swapping the sink cannot race a write. The
 * mutex and the sink are allocated once and never freed, so they stay usable while static objects
 * are being destroyed.
 */
#include "ZVKits/ZVFoundation/ZVConsole.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace ZVConsole {

namespace {
std::mutex& sinkMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::function<void(std::string_view)>& sinkRef() {
    static auto* s = new std::function<void(std::string_view)>;
    return *s;
}
}  // namespace

void write(std::string_view text) {
    std::lock_guard lock(sinkMutex());
    // The sink runs with the lock held, so it must not call back into ZVConsole.
    if (auto& sink = sinkRef()) {
        sink(text);
        return;
    }
    std::string line(text);
    line += '\n';
    size_t off = 0;
    // Repeats partial writes; an error or a zero-byte write stops the loop rather than spinning on
    // a closed stream.
    while (off < line.size()) {
        ssize_t n = ::write(STDERR_FILENO, line.data() + off, line.size() - off);
        if (n <= 0) break;
        off += size_t(n);
    }
}

void writef(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list copy;
    va_copy(copy, ap);
    // A first pass on a copy measures the length, since ap cannot be reused once consumed. A
    // format error or a zero length gives an empty message, which still writes a line break.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string s;
    if (n > 0) {
        // The extra byte holds vsnprintf's terminating zero, which is trimmed afterwards.
        s.resize(size_t(n) + 1);
        std::vsnprintf(s.data(), s.size(), format, ap);
        s.resize(size_t(n));
    }
    va_end(ap);
    write(s);
}

void setSink(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(sinkMutex());
    sinkRef() = std::move(sink);
}

std::function<void(std::string_view)> sink() {
    std::lock_guard lock(sinkMutex());
    return sinkRef();
}

}  // namespace ZVConsole
