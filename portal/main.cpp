// portal: the local stand-in for the game-portal server, for the demo and for manual testing.
//
//   portal --listen 127.0.0.1:PORT --data DIR [--enable-control] [--seed DIR] [--base-path /api]
//          [--min-version X.Y] [--quiet]
//
// The program keeps connections alive (5 s); the in-process form closes each after its reply.
//
//   --listen HOST:PORT  address to serve HTTPS on (TLS only; there is no plain HTTP listener).
//                       PORT 0 picks a free port. Default 127.0.0.1:0.
//   --data DIR          certificates ("ca.pem", "server.pem", keys) and "portal.sqlite"; made on
//                       first start, the database seeded from the seed folder. Required.
//   --seed DIR          seed files and "static/" images; default: portal/seed of the source tree.
//   --base-path P       path prefix of the JSON API; default "/api".
//   --enable-control    serve "/control/..." (faults, request log, session expiry) to loopback peers.
//   --min-version V     clients whose X-User-Agent version is older get result code 15.
//   --quiet             no line per request on stdout.
//
// A verification code is "sent" as a line on stdout ("text message to 13800138000: 验证码 123456"),
// never in a reply: the demo's console.log (build/demo-home/portal/console.log) is the phone.
//
// Statistics uploads are taken on "/receiver" at the origin (not below the base path) for one app:
// the app key and the upload and activation keys come from the environment variables the client
// reads (K5_QUANTAFLOW_APP_KEY, QUANTAFLOW_UPLOAD_KEY, QUANTAFLOW_ACTIVATION_KEY), defaulting to
// the client's defaults, so one environment configures both ends.
//
// Control endpoint (with --enable-control, loopback peers only; JSON bodies):
//   POST   /control/faults            {"path": "/login/login.json" or "*", "count": N, "resCode": 11,
//                                      "resReason": "...", "data": {...}, "httpStatus": 500,
//                                      "delayMs": 200, "malformed": true, "cut": true} (or a list)
//   DELETE /control/faults            drops every pending fault
//   GET    /control/log               the request log as a JSON array; DELETE clears it
//   POST   /control/sessions/expire   {"userId": "..."} or {} for every session: answers 11 from now on
//   POST   /control/device-keys/forget  every initId answers 14 from now on
//   POST   /control/unread            {"userId": "...", "counts": {"count": 3, "letterCount": 1, ...}}
//   POST   /control/points            {"userId": "...", "points": 15} (and today's grants forgotten)
//   POST   /control/settings          {"minClientVersion": "2.0", "updateUrl": "https://...",
//                                      "statAppKey": "..."}
//   GET    /control/stat/uploads      every statistics request with its decoded records; DELETE clears
//
// On start it prints "listening on https://HOST:PORT", "ca <path of ca.pem>", "api <base URL>",
// "images <image host>", "cdn <resizing CDN prefix>" and "receiver <statistics URL>"; point the
// application at the CA with PF_EXTRA_CA_FILE, at the API with K5_API_BASE_URL, at the pictures
// with K5_IMAGE_HOST and K5_RESIZING_CDN_PREFIX and at the receiver with QUANTAFLOW_RECEIVER_URL.
// SIGINT or SIGTERM stops it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <pthread.h>

#include "portal/Portal.h"

namespace {

int usage(const char* why) {
    std::fprintf(stderr,
                 "portal: %s\nusage: portal --listen HOST:PORT --data DIR [--enable-control] [--seed DIR] "
                 "[--base-path /api] [--min-version X.Y] [--quiet]\n",
                 why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    portal::Options options;
    options.keepAlive = true;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--listen") {
            const char* v = next();
            if (!v) return usage("--listen needs HOST:PORT");
            std::string address = v;
            size_t colon = address.rfind(':');
            if (colon == std::string::npos) return usage("--listen needs HOST:PORT");
            options.host = address.substr(0, colon);
            if (options.host.size() > 2 && options.host.front() == '[' && options.host.back() == ']')
                options.host = options.host.substr(1, options.host.size() - 2);
            options.port = std::atoi(address.c_str() + colon + 1);
        } else if (arg == "--data") {
            const char* v = next();
            if (!v) return usage("--data needs a folder");
            options.dataFolder = v;
        } else if (arg == "--seed") {
            const char* v = next();
            if (!v) return usage("--seed needs a folder");
            options.seedFolder = v;
        } else if (arg == "--base-path") {
            const char* v = next();
            if (!v) return usage("--base-path needs a path");
            options.basePath = v;
        } else if (arg == "--min-version") {
            const char* v = next();
            if (!v) return usage("--min-version needs a version");
            options.minimumClientVersion = v;
        } else if (arg == "--enable-control") {
            options.enableControl = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            return usage(("unknown argument " + arg).c_str());
        }
    }
    if (options.dataFolder.empty()) return usage("--data is required");
    for (auto [variable, value] : {std::pair{"K5_QUANTAFLOW_APP_KEY", &options.statAppKey},
                                   std::pair{"QUANTAFLOW_UPLOAD_KEY", &options.statUploadKey},
                                   std::pair{"QUANTAFLOW_ACTIVATION_KEY", &options.statActivationKey}})
        if (const char* env = std::getenv(variable); env && *env) *value = env;
    auto print = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    if (!quiet) options.console = print;
    // The verification codes' text messages go to stdout even when quiet: it stands in for the phone.
    options.textMessages = print;

    // Signals are taken by sigwait on the main thread, so every server thread must block them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    portal::Portal server(options);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "portal: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s\nca %s\napi %s\nimages %s/\ncdn %s/i/\nreceiver %s\n", server.origin().c_str(),
                server.caPath().c_str(), server.baseUrl().c_str(), server.origin().c_str(), server.origin().c_str(),
                server.receiverUrl().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
