/*
 * Saves images as numbered JPEGs in the Pictures folder and lists the image files found there.
 * Access is decided by an in-process override, or else by an environment variable. saveImage
 * checks access first, then encodes, picks a free name, writes, and posts the outcome to the main
 * run loop.
 */
#include "pf/ui/PhotoAlbum.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Sandbox.h"
#include "pf/runtime/RunLoop.h"

namespace pf {

namespace {

bool isImageName(const std::string& name) {
    auto dot = name.rfind('.');
    // Names beginning with a dot are skipped; an empty name stops at the npos check before front()
    // is read.
    if (dot == std::string::npos || name.front() == '.') return false;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif" || ext == "bmp";
}

std::optional<bool>& accessOverride() {
    static std::optional<bool> allowed;
    return allowed;
}

}  // namespace

bool PhotoAlbum::isAccessAllowed() {
    // A value set by setAccessAllowed wins over the environment variable for the rest of the
    // process.
    if (accessOverride()) return *accessOverride();
    const char* refused = std::getenv("PF_PHOTO_ALBUM_REFUSED");
    return !(refused && std::string(refused) == "1");
}

void PhotoAlbum::setAccessAllowed(bool allowed) { accessOverride() = allowed; }

std::string PhotoAlbum::picturesPath() {
    std::string path = Sandbox::homePath() + "/Pictures";
    if (!FileManager::isDirectory(path)) FileManager::createDirectory(path);
    return path;
}

std::vector<std::string> PhotoAlbum::imagePaths() {
    std::vector<std::string> out;
    std::string dir = picturesPath();
    auto names = FileManager::contentsOfDirectory(dir);
    if (!names) return out;
    for (auto& n : *names)
        if (isImageName(n) && FileManager::isFile(dir + "/" + n)) out.push_back(dir + "/" + n);
    return out;
}

std::string PhotoAlbum::saveImage(const Image& image, std::function<void(std::optional<Error>)> completion) {
    // The completion is posted, never called inline, so it runs after saveImage returns, even on
    // an early failure.
    auto finish = [completion](std::optional<Error> error) {
        if (completion) RunLoop::main().perform([completion, error] { completion(error); });
    };
    if (!isAccessAllowed()) {
        finish(Error::withDescription(kErrorDomain, kErrorDataUnavailable, "The photo album is not available."));
        return {};
    }
    auto jpeg = image.jpegData(0.9f);
    if (!jpeg) {
        finish(Error::withDescription(kErrorDomain, 1, "The image could not be encoded."));
        return {};
    }
    std::string dir = picturesPath();
    std::string path;
    // Takes the lowest unused number, so deleted pictures leave gaps that later saves fill. If all
    // 99999 numbers are taken, path stays empty and a full album is reported.
    for (int n = 1; n < 100000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/IMG_%04d.JPG", n);
        if (!FileManager::exists(dir + name)) {
            path = dir + name;
            break;
        }
    }
    Error error;
    if (path.empty() || !FileManager::writeFile(path, *jpeg, 0600, &error)) {
        finish(path.empty() ? Error::withDescription(kErrorDomain, 2, "The album is full.") : error);
        return {};
    }
    finish(std::nullopt);
    return path;
}

}  // namespace pf
