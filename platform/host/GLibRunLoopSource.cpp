#include "pf/host/GLibRunLoopSource.h"

#include <glib.h>

#include <cmath>
#include <map>

#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoop.h"

namespace pf {

namespace {

struct RunLoopGSource {
    GSource base;
    // fd -> (tag, events) of the descriptors GLib polls for us now.
    std::map<int, std::pair<gpointer, short>>* watched;
};

GSource* installed = nullptr;
void (*afterTurn)() = nullptr;
int paused = 0;
// Inside a turn of the run loop, a nested GLib loop (waiting for JavaScript) must not turn it
// again. GLib's own guard for a source that may not recurse takes its descriptors out of the
// poll set before every dispatch and puts them back after, and each of those changes wakes the
// context: eight system calls and one more empty pass of GLib's loop for every turn. So the
// source may recurse as far as GLib is concerned, and a nested pass sees it as paused instead.
int turning = 0;

bool standingBy() { return paused > 0 || turning > 0; }

GIOCondition toCondition(short events) {
    int c = 0;
    if (events & G_IO_IN) c |= G_IO_IN;
    if (events & G_IO_OUT) c |= G_IO_OUT;
    return GIOCondition(c | G_IO_ERR | G_IO_HUP);
}

bool timerDue(gint* timeoutMs) {
    RunLoop& loop = RunLoop::main();
    if (loop.pendingPerformCount() > 0) {
        if (timeoutMs) *timeoutMs = 0;
        return true;
    }
    auto next = loop.nextFireMonotonic();
    if (!next) {
        if (timeoutMs) *timeoutMs = -1;
        return false;
    }
    const double wait = *next - Clock::current().monotonic();
    if (wait <= 0) {
        if (timeoutMs) *timeoutMs = 0;
        return true;
    }
    // Rounded up, so the timer is due when GLib wakes us; never earlier.
    if (timeoutMs) *timeoutMs = gint(std::min(std::ceil(wait * 1000.0), 3600.0 * 1000.0));
    return false;
}

gboolean prepare(GSource* source, gint* timeout) {
    auto* s = reinterpret_cast<RunLoopGSource*>(source);
    // The run loop's descriptors come and go (transfers start and end): follow them. Paused,
    // none is watched, so a ready one cannot make GLib's poll return at once over and over.
    std::map<int, short> now;
    if (!standingBy())
        for (const auto& d : RunLoop::main().waitDescriptors()) now[d.fd] |= d.events;
    for (auto it = s->watched->begin(); it != s->watched->end();) {
        auto found = now.find(it->first);
        if (found == now.end()) {
            g_source_remove_unix_fd(source, it->second.first);
            it = s->watched->erase(it);
        } else {
            if (found->second != it->second.second) {
                g_source_modify_unix_fd(source, it->second.first, toCondition(found->second));
                it->second.second = found->second;
            }
            ++it;
        }
    }
    for (const auto& [fd, events] : now) {
        if (s->watched->count(fd)) continue;
        gpointer tag = g_source_add_unix_fd(source, fd, toCondition(events));
        (*s->watched)[fd] = {tag, events};
    }
    if (standingBy()) {
        *timeout = -1;
        return FALSE;
    }
    return timerDue(timeout);
}

gboolean check(GSource* source) {
    if (standingBy()) return FALSE;
    auto* s = reinterpret_cast<RunLoopGSource*>(source);
    for (const auto& [fd, entry] : *s->watched)
        if (g_source_query_unix_fd(source, entry.first)) return TRUE;
    return timerDue(nullptr);
}

gboolean dispatch(GSource*, GSourceFunc, gpointer) {
    if (standingBy()) return G_SOURCE_CONTINUE;
    ++turning;
    RunLoop::main().runPending();
    if (afterTurn) afterTurn();
    --turning;
    return G_SOURCE_CONTINUE;
}

void finalize(GSource* source) { delete reinterpret_cast<RunLoopGSource*>(source)->watched; }

GSourceFuncs funcs = {prepare, check, dispatch, finalize, nullptr, nullptr};

}  // namespace

void GLibRunLoopSource::install() {
    if (installed) return;
    RunLoop::main();  // created on this, the main, thread
    GSource* source = g_source_new(&funcs, sizeof(RunLoopGSource));
    reinterpret_cast<RunLoopGSource*>(source)->watched = new std::map<int, std::pair<gpointer, short>>();
    g_source_set_name(source, "pf::RunLoop");
    // Not re-entered: a nested GLib loop (waiting for JavaScript) runs GTK and WebKit only, as
    // the phone's synchronous calls did not run the application's own sources meanwhile. The
    // source guards itself (see turning), so GLib need not.
    g_source_set_can_recurse(source, TRUE);
    g_source_attach(source, nullptr);
    installed = source;
}

bool GLibRunLoopSource::isInstalled() { return installed != nullptr; }

void GLibRunLoopSource::setAfterTurn(void (*hook)()) { afterTurn = hook; }

GLibRunLoopSource::Pause::Pause() { ++paused; }

GLibRunLoopSource::Pause::~Pause() {
    // Back in the next prepare; the run loop's wake-up descriptor still holds what came meanwhile.
    --paused;
}

}  // namespace pf
