// The file writer: one thread, started by the first background write, that makes the writes of
// callers who must not wait for the disk (each write flushes the file and its folder). It sleeps
// while there is nothing to write.
#include <pthread.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/internal/BackgroundWrites.h"

namespace pf {

namespace {

struct Write {
    std::string path;
    Data data;
    unsigned mode = 0600;
    std::vector<std::function<void(bool)>> done;
};

struct Writer {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Write> waiting;
    // The data each path will have once its writes have ended: what readFile gives meanwhile.
    std::unordered_map<std::string, Data> newest;
    bool writing = false;
    bool started = false;

    void run() {
        pthread_setname_np(pthread_self(), "pf.writer");
        std::unique_lock guard(lock);
        for (;;) {
            changed.wait(guard, [&] { return !waiting.empty(); });
            Write write = std::move(waiting.front());
            waiting.pop_front();
            writing = true;
            guard.unlock();
            const bool written = FileManager::writeFile(write.path, write.data, write.mode);
            for (auto& done : write.done)
                if (done) done(written);
            guard.lock();
            writing = false;
            bool again = false;
            for (const Write& later : waiting) again = again || later.path == write.path;
            if (!again) newest.erase(write.path);
            changed.notify_all();
        }
    }
};

// Never destroyed: the thread outlives static destruction.
Writer* current = new Writer;

Writer& writer() { return *current; }

// A forked child has no writer thread, and must not write what its parent will: it gets a new,
// empty writer (the parent's lock and condition, copied mid-use, are left alone). The lock is held
// across the fork so that nothing is copied half-changed.
void lockForFork() { current->lock.lock(); }
void unlockAfterFork() { current->lock.unlock(); }
void newWriterInChild() { current = new Writer; }

}  // namespace

void FileManager::writeFileInBackground(const std::string& path, Data data, unsigned mode,
                                        std::function<void(bool written)> done) {
    Writer& w = writer();
    std::lock_guard guard(w.lock);
    if (!w.started) {
        w.started = true;
        std::thread([&w] { w.run(); }).detach();
        static std::once_flag once;
        std::call_once(once, [] {
            std::atexit([] { FileManager::finishBackgroundWrites(); });
            pthread_atfork(lockForFork, unlockAfterFork, newWriterInChild);
        });
    }
    w.newest[path] = data;
    Write* same = nullptr;
    for (Write& queued : w.waiting)
        if (queued.path == path) same = &queued;
    if (same) {
        same->data = std::move(data);
        same->mode = mode;
        same->done.push_back(std::move(done));
    } else {
        w.waiting.push_back(Write{path, std::move(data), mode, {}});
        w.waiting.back().done.push_back(std::move(done));
    }
    w.changed.notify_all();
}

void FileManager::finishBackgroundWrites() {
    Writer& w = writer();
    std::unique_lock guard(w.lock);
    w.changed.wait(guard, [&] { return w.waiting.empty() && !w.writing; });
}

void finishBackgroundWritesTouching(const std::string& path) {
    if (path.empty()) return;
    Writer& w = writer();
    std::unique_lock guard(w.lock);
    auto touches = [&] {
        for (const auto& [pending, data] : w.newest)
            if (pending == path || (pending.size() > path.size() && pending.compare(0, path.size(), path) == 0 &&
                                    (path.back() == '/' || pending[path.size()] == '/')))
                return true;
        return false;
    };
    w.changed.wait(guard, [&] { return !touches(); });
}

std::optional<Data> pendingBackgroundWrite(const std::string& path) {
    Writer& w = writer();
    std::lock_guard guard(w.lock);
    auto it = w.newest.find(path);
    if (it == w.newest.end()) return std::nullopt;
    return it->second;
}

}  // namespace pf
