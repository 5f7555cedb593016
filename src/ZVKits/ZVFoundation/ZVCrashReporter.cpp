#include "ZVKits/ZVFoundation/ZVCrashReporter.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/syscall.h>
#include <unwind.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <typeinfo>

#include "ZVKits/ZVFoundation/Security.h"
#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVPlatform.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/WriteAll.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Configuration.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/Thread.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSignals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV};
constexpr int kMaxFrames = 128;
constexpr int kSignalFrames = 32;
constexpr const char* kPendingMagic = "ZVCR1 ";

// ---- state prepared at install() for the signal handler: no allocation after this point ----
struct Prepared {
    char filePath[4096];
    char pendingPath[4096];
    char programPath[4096];   // the executable, which the loader names ""
    char headerPrefix[2048];  // the header up to and including "# Time: "
    size_t headerPrefixLen = 0;
    long gmtoff = 0;
    uintptr_t frames[kMaxFrames];
    int frameCount = 0;
    char record[96 * 1024];
    size_t recordLen = 0;
};
Prepared* gPrepared = nullptr;
// The thread writing the record (0: none) and whether it is written. A second thread that
// crashes meanwhile waits for the record instead of ending the process half-way through it.
std::atomic<long> gRecordingThread{0};
std::atomic<bool> gRecordWritten{false};

// Appends to the prepared record buffer; silently stops at its end.
void put(const char* s, size_t n) {
    Prepared& p = *gPrepared;
    size_t room = sizeof p.record - p.recordLen;
    if (n > room) n = room;
    std::memcpy(p.record + p.recordLen, s, n);
    p.recordLen += n;
}
void put(const char* s) { put(s, std::strlen(s)); }

// Writes the decimal digits of v at out (room for 20); answers how many.
size_t formatUnsigned(char* out, unsigned long long v) {
    char buf[24];
    int i = sizeof buf;
    do {
        buf[--i] = char('0' + v % 10);
        v /= 10;
    } while (v);
    size_t n = sizeof buf - size_t(i);
    std::memcpy(out, buf + i, n);
    return n;
}

void putUnsigned(unsigned long long v, int width = 0) {
    char buf[24];
    int i = sizeof buf;
    do {
        buf[--i] = char('0' + v % 10);
        v /= 10;
    } while (v && i > 0);
    while (int(sizeof buf) - i < width && i > 0) buf[--i] = '0';
    put(buf + i, sizeof buf - size_t(i));
}

// "yyyy-MM-dd HH:mm:ss" of a local time, from the offset taken at install().
void putLocalTime(time_t t) {
    long long local = (long long)t + gPrepared->gmtoff;
    long long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    long long secs = local - days * 86400;
    // Civil date from days since 1970 (Howard Hinnant's algorithm).
    long long z = days + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1;
    long long m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    putUnsigned((unsigned long long)y, 4);
    put("-");
    putUnsigned((unsigned long long)m, 2);
    put("-");
    putUnsigned((unsigned long long)d, 2);
    put(" ");
    putUnsigned((unsigned long long)(secs / 3600), 2);
    put(":");
    putUnsigned((unsigned long long)(secs / 60 % 60), 2);
    put(":");
    putUnsigned((unsigned long long)(secs % 60), 2);
}

// Collects the return addresses of the stack. libgcc's unwinder finds each object's unwind
// tables through _dl_find_object, which takes no lock and allocates nothing; its one-time set-up
// is done at install().
_Unwind_Reason_Code collectFrame(_Unwind_Context* context, void* arg) {
    Prepared& p = *static_cast<Prepared*>(arg);
    if (p.frameCount >= kMaxFrames) return _URC_END_OF_STACK;
    uintptr_t ip = _Unwind_GetIP(context);
    if (ip == 0) return _URC_END_OF_STACK;
    p.frames[p.frameCount++] = ip;
    return _URC_NO_REASON;
}

__attribute__((noinline)) void walkStack() {
    gPrepared->frameCount = 0;
    _Unwind_Backtrace(collectFrame, gPrepared);
}

void putHex(uintptr_t v) {
    static const char hex[] = "0123456789abcdef";
    char buf[2 + 2 * sizeof v];
    int i = sizeof buf;
    do {
        buf[--i] = hex[v & 15];
        v >>= 4;
    } while (v && i > 2);
    buf[--i] = 'x';
    buf[--i] = '0';
    put(buf + i, sizeof buf - size_t(i));
}

// One stack line, as the JSON string "module(+0xoffset) [0xaddress]" of the return address:
// the names are looked up at the next start, since nothing that reads symbol tables is safe
// inside a signal handler (_dl_find_object is).
void putFrame(uintptr_t ip) {
    // A return address points after the call: the object is found by the call itself.
    dl_find_object found{};
    const char* module = "";
    uintptr_t base = 0;
    if (_dl_find_object(reinterpret_cast<void*>(ip - 1), &found) == 0 && found.dlfo_link_map) {
        module = found.dlfo_link_map->l_name ? found.dlfo_link_map->l_name : "";
        base = found.dlfo_link_map->l_addr;
        if (!*module) module = gPrepared->programPath;
    }
    put("\"", 1);
    for (const char* m = module; *m; ++m) {
        if (*m == '"' || *m == '\\') put("\\", 1);
        if (static_cast<unsigned char>(*m) >= 0x20) put(m, 1);
    }
    put("(+");
    putHex(ip - base);
    put(") [");
    putHex(ip);
    put("]\"", 2);
}

// The signal record, built and written with async-signal-safe calls only.
__attribute__((noinline)) void recordSignal(int sig) {
    Prepared& p = *gPrepared;
    walkStack();
    // Leave out the walk, this function and the handler.
    int skip = p.frameCount > 3 ? 3 : 0;
    int count = p.frameCount - skip;
    if (count > kSignalFrames) count = kSignalFrames;

    p.recordLen = 0;
    put(p.headerPrefix, p.headerPrefixLen);
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    putLocalTime(ts.tv_sec);
    put("\r\n\r\n");
    put("{\n  \"type\" : \"signal\",\n  \"code\" : ");
    putUnsigned((unsigned long long)sig);
    put(",\n  \"info\" : {\n    \"callStack\" : [");
    for (int i = 0; i < count; ++i) {
        put(i == 0 ? "\n      " : ",\n      ");
        putFrame(p.frames[skip + i]);
    }
    put(count == 0 ? "]\n  }\n}" : "\n    ]\n  }\n}");
    put("\r\n\r\n\r\n");

    struct stat st;
    if (::stat(p.filePath, &st) == 0 && st.st_size > off_t(ZVCrashReporter::kMaxLogFileSize)) ::unlink(p.filePath);
    int fd = ::open(p.filePath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        pf::writeAll(fd, p.record, p.recordLen);
        ::close(fd);
    }
    // The note for the next start: the time and the record itself.
    int pfd = ::open(p.pendingPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (pfd >= 0) {
        char head[64];
        size_t h = 0;
        for (const char* m = kPendingMagic; *m; ++m) head[h++] = *m;
        h += formatUnsigned(head + h, (unsigned long long)ts.tv_sec);
        head[h++] = ' ';
        h += formatUnsigned(head + h, (unsigned long long)p.recordLen);
        head[h++] = '\n';
        pf::writeAll(pfd, head, h);
        pf::writeAll(pfd, p.record, p.recordLen);
        ::close(pfd);
    }
}

__attribute__((noinline)) void signalHandler(int sig, siginfo_t*, void*) {
    const long self = ::syscall(SYS_gettid);
    long none = 0;
    if (gRecordingThread.compare_exchange_strong(none, self)) {
        if (gPrepared) recordSignal(sig);
        gRecordWritten = true;
    } else if (none != self) {
        // Another thread is writing the record: let it finish (it then ends the process), for
        // at most a few seconds in case it cannot.
        struct timespec pause = {0, 1000000};
        for (int i = 0; i < 5000 && !gRecordWritten; ++i) ::nanosleep(&pause, nullptr);
        for (int i = 0; i < 1000; ++i) ::nanosleep(&pause, nullptr);
    }
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

std::string demangle(const std::string& name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !out) {
        std::free(out);
        return name;
    }
    std::string result(out);
    std::free(out);
    return result;
}

// A stack line the handler wrote, "module(+0xoffset) [0xaddress]", named by the function at that
// place when the module is loaded in this process too; other lines are only demangled.
std::string symbolize(const std::string& line) {
    size_t open = line.rfind("(+0x");
    size_t close = open == std::string::npos ? open : line.find(')', open);
    if (open == std::string::npos || close == std::string::npos) return demangle(line);
    const std::string module = line.substr(0, open);
    uintptr_t offset = std::strtoull(line.c_str() + open + 2, nullptr, 16);
    std::error_code ec;
    struct Search {
        std::string module;
        std::string program;
        std::optional<uintptr_t> base;
    } search{module, fs::read_symlink("/proc/self/exe", ec).string(), std::nullopt};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            std::string name = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : s->program;
            if (name != s->module) return 0;
            s->base = info->dlpi_addr;
            return 1;
        },
        &search);
    Dl_info found{};
    if (!search.base || offset == 0 || !dladdr(reinterpret_cast<void*>(*search.base + offset - 1), &found) ||
        !found.dli_sname)
        return line;
    return demangle(found.dli_sname);
}

std::atomic<bool> gTerminating{false};

void terminateHandler() {
    if (!gTerminating.exchange(true)) {
        if (std::exception_ptr ep = std::current_exception()) {
            ZVCrashReporter::ExceptionInfo info;
            if (std::type_info* t = abi::__cxa_current_exception_type()) info.name = demangle(t->name());
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                info.reason = e.what();
            } catch (...) {
            }
            info.callStack = ZVCrashReporter::callstack(kMaxFrames);
            try {
                ZVCrashReporter::sharedInstance().saveException(info);
            } catch (...) {
            }
        }
    }
    std::abort();
}

std::string localTimeString(pf::Date date) {
    time_t t = time_t(date.timeIntervalSince1970());
    struct tm tm {};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::string headerPrefix() {
    return "# Application: " + ZVPlatform::bundleName() + "\r\n# Version: " + ZVPlatform::bundleVersion() +
           "\r\n# Device: " + ZVPlatform::deviceModel() + "\r\n# System: " + ZVPlatform::systemVersion() +
           "\r\n# Time: ";
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// ---- the recorder ----

ZVCrashReporter& ZVCrashReporter::sharedInstance() {
    static ZVCrashReporter* shared = [] {
        auto* r = new ZVCrashReporter();
        return r;
    }();
    return *shared;
}

ZVCrashReporter::ZVCrashReporter() : logPath_(ZVSandbox::appSupportPath() + "/ZVCrashLog/") {
    pf::FileManager::createDirectory(logPath_, true);
    syncPendingRecords();
    install();
}

ZVCrashReporter::~ZVCrashReporter() {
    if (!installed_) return;
    for (int sig : kSignals) ::signal(sig, SIG_DFL);
}

std::string ZVCrashReporter::crashSnapshotKey() {
    return pf::Configuration::value("K5_CRASH_SNAPSHOT_KEY", "CrashSnapshotKey", kDefaultCrashSnapshotKey);
}

void ZVCrashReporter::install() {
    // A broken pipe is no crash: ignored whenever the recorder is put in place, also again.
    ::signal(SIGPIPE, SIG_IGN);
    if (installed_) return;
    installed_ = true;

    // Default-initialised: the record buffers are written before they are read, and clearing
    // them would touch a hundred kilobytes of pages at every start for a crash that may not come.
    auto* p = new Prepared;
    std::string file = logPath_ + kCrashLogFileName;
    std::string pending = ZVSandbox::appSupportPath() + "/.ZVCrashLog.pending";
    std::string header = headerPrefix();
    std::snprintf(p->filePath, sizeof p->filePath, "%s", file.c_str());
    std::snprintf(p->pendingPath, sizeof p->pendingPath, "%s", pending.c_str());
    p->headerPrefixLen = std::min(header.size(), sizeof p->headerPrefix);
    std::memcpy(p->headerPrefix, header.data(), p->headerPrefixLen);
    time_t now = ::time(nullptr);
    struct tm tm {};
    localtime_r(&now, &tm);
    p->gmtoff = tm.tm_gmtoff;
    ssize_t exe = ::readlink("/proc/self/exe", p->programPath, sizeof p->programPath - 1);
    p->programPath[exe > 0 ? exe : 0] = '\0';
    gPrepared = p;
    // The unwinder sets itself up on its first walk, which may allocate: done here, not in a
    // handler.
    walkStack();

    installAlternateStackForCurrentThread();

    for (int sig : kSignals) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_sigaction = signalHandler;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
    std::set_terminate(terminateHandler);
}

void ZVCrashReporter::installAlternateStackForCurrentThread() { pf::Thread::installSignalStack(); }

std::string ZVCrashReporter::cutSymbolLine(const std::string& line) {
    size_t open = line.find('(');
    if (open != std::string::npos) {
        size_t end = line.find_first_of("+)", open + 1);
        if (end != std::string::npos && end > open + 1) return demangle(line.substr(open + 1, end - open - 1));
    }
    // A line of an older form names the method between brackets.
    size_t lb = line.find('['), rb = line.find(']');
    if (open == std::string::npos && lb != std::string::npos && rb != std::string::npos && rb > lb)
        return line.substr(lb, rb - lb + 1);
    return line;
}

pf::Array ZVCrashReporter::callstack(int depth) {
    if (depth > kMaxFrames) depth = kMaxFrames;
    pf::Array lines;
    if (depth <= 0) return lines;
    void* frames[kMaxFrames];
    int n = backtrace(frames, depth);
    char** symbols = backtrace_symbols(frames, n);
    if (!symbols) return lines;
    for (int i = 1; i < n; ++i) {  // not this function itself
        std::string cut = cutSymbolLine(symbols[i] ? symbols[i] : "");
        if (!cut.empty()) lines.push_back(cut);
    }
    std::free(symbols);
    return lines;
}

void ZVCrashReporter::printCallstackWithCallstack(const pf::Array& callstack) {
    if (callstack.empty()) return;
    ZVConsole::write("Callstack-------------------------->");
    ZVConsole::write(pf::Json::write(pf::Value(callstack), true));
}

void ZVCrashReporter::printCallstack(int depth) { printCallstackWithCallstack(callstack(depth)); }

void ZVCrashReporter::saveException(const ExceptionInfo& exception) {
    pf::Dictionary info;
    if (!exception.name.empty()) info.set("name", exception.name);
    if (!exception.reason.empty()) info.set("reason", exception.reason);
    if (!exception.userInfo.isNull()) info.set("userInfo", exception.userInfo);
    if (!exception.callStack.empty()) info.set("callStack", exception.callStack);
    saveInfo(pf::Dictionary{{"type", "exception"}, {"code", 0}, {"info", info}});
}

void ZVCrashReporter::saveSignal(int signal, void*) {
    pf::Array stack = callstack(kSignalFrames + 1);
    saveInfo(pf::Dictionary{{"type", "signal"}, {"code", signal}, {"info", pf::Dictionary{{"callStack", stack}}}});
}

std::string ZVCrashReporter::recordText(const pf::Dictionary& record, const std::string& time) const {
    return headerPrefix() + time + "\r\n\r\n" + pf::Json::write(pf::Value(record), true) + "\r\n\r\n\r\n";
}

void ZVCrashReporter::saveInfo(const pf::Dictionary& record) {
    pf::Date now = ZVPlatform::now();
    std::string text = recordText(record, localTimeString(now));
    std::string file = logPath_ + kCrashLogFileName;
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (!ec && size > kMaxLogFileSize) fs::remove(file, ec);
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0 || !pf::writeAll(fd, text.data(), text.size()))
        ZVConsole::writef("ZVCrashReporter writedata exception %s %s", "NSFileHandleOperationException",
                          std::strerror(errno));
    if (fd >= 0) ::close(fd);

    std::string key = crashSnapshotKey();
    Security::setObject(pf::Value(now), kKeyOfCrashLogCreateDate, key);
    const pf::Value& type = record["type"];
    if (type == pf::Value("signal")) Security::setObject(pf::Value(text), kKeyOfCrashLogSignal, key);
    else if (type == pf::Value("exception")) Security::setObject(pf::Value(text), kKeyOfCrashLogException, key);
    pf::UserDefaults::standard().synchronize();
}

void ZVCrashReporter::syncPendingRecords() {
    std::string pendingPath = ZVSandbox::appSupportPath() + "/.ZVCrashLog.pending";
    std::string pending = readWhole(pendingPath);
    if (pending.empty()) return;
    std::string file = logPath_ + kCrashLogFileName;
    std::string log = readWhole(file);
    bool logChanged = false;
    std::string key = crashSnapshotKey();
    std::optional<pf::Date> lastDate;
    std::optional<std::string> lastSignal;

    size_t pos = 0;
    const size_t magicLen = std::strlen(kPendingMagic);
    while (pos < pending.size() && pending.compare(pos, magicLen, kPendingMagic) == 0) {
        size_t eol = pending.find('\n', pos);
        if (eol == std::string::npos) break;
        std::istringstream head(pending.substr(pos + magicLen, eol - pos - magicLen));
        long long seconds = 0;
        size_t length = 0;
        head >> seconds >> length;
        if (!head || eol + 1 + length > pending.size()) break;
        std::string raw = pending.substr(eol + 1, length);
        pos = eol + 1 + length;

        // Demangle the stack lines the handler could only cut.
        std::string text = raw;
        size_t bodyStart = raw.find("\r\n\r\n");
        size_t bodyEnd = raw.rfind("\r\n\r\n\r\n");
        if (bodyStart != std::string::npos && bodyEnd != std::string::npos && bodyEnd > bodyStart) {
            auto json = pf::Json::parse(std::string_view(raw).substr(bodyStart + 4, bodyEnd - bodyStart - 4));
            if (json && json->isDictionary()) {
                pf::Value record = *json;
                pf::Dictionary info = record["info"].asDictionary() ? *record["info"].asDictionary() : pf::Dictionary();
                pf::Array stack;
                for (const auto& line : info["callStack"].asArray() ? *info["callStack"].asArray() : pf::Array())
                    stack.push_back(symbolize(line.stringValue()));
                info.set("callStack", stack);
                record.set("info", info);
                text = raw.substr(0, bodyStart + 4) + pf::Json::write(record, true) + "\r\n\r\n\r\n";
            }
        }
        size_t at = log.rfind(raw);
        if (at != std::string::npos && text != raw) {
            log.replace(at, raw.size(), text);
            logChanged = true;
        }
        lastDate = pf::Date(double(seconds));
        lastSignal = text;
    }
    // Written as every store is: private, synced, and whole or not at all.
    if (logChanged) pf::FileManager::writeFile(file, std::string_view(log));
    if (lastSignal) {
        // The exception record of the same crash, written before the signal, may be newer in
        // the store than the note's whole-second time; keep the later of the two.
        auto stored = getCrashLogCreateDate();
        pf::Date date = *lastDate;
        if (stored && *stored > date) date = *stored;
        Security::setObject(pf::Value(date), kKeyOfCrashLogCreateDate, key);
        Security::setObject(pf::Value(*lastSignal), kKeyOfCrashLogSignal, key);
        pf::UserDefaults::standard().synchronize();
    }
    std::error_code ec;
    fs::remove(pendingPath, ec);
}

std::string ZVCrashReporter::getCrashLogSNAPSHOT() const {
    std::string key = crashSnapshotKey();
    return Security::objectForKey(kKeyOfCrashLogSignal, key).stringValue() +
           Security::objectForKey(kKeyOfCrashLogException, key).stringValue();
}

void ZVCrashReporter::clearCrashLogSNAPSHOT() {
    std::string key = crashSnapshotKey();
    Security::setObject(pf::Value(""), kKeyOfCrashLogSignal, key);
    Security::setObject(pf::Value(""), kKeyOfCrashLogException, key);
    pf::UserDefaults::standard().synchronize();
}

std::optional<pf::Date> ZVCrashReporter::getCrashLogCreateDate() const {
    pf::Value v = Security::objectForKey(kKeyOfCrashLogCreateDate, crashSnapshotKey());
    if (auto d = v.asDate()) return *d;
    return std::nullopt;
}
