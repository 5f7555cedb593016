/*
 * Opens a zip archive through ZipArchive, attaches an optional password and base folder, and reads
 * single entries by name. A package records every entry's position once, when its archive is set.
 * Each read tries that map first and falls back to a name search of the archive. The static
 * helpers open the archive afresh for one question and keep nothing afterwards.
 */
#include "tools/ZVZipFilePackage.h"

#include "ZVKits/ZVFoundation/ZVLog.h"

bool ZVZipFilePackage::locateFileInZip(const std::string& zipPath, const std::string& fileName) {
    auto zip = pf::make<ZipArchive>();
    if (!zip->unzipOpenFile(zipPath)) return false;
    return zip->locateFileInZip(fileName);
}

std::optional<pf::Data> ZVZipFilePackage::dataAtFileName(const std::string& zipPath, const std::string& password,
                                                         const std::string& fileName) {
    // The base folder is empty, so fileName is looked up from the root of the archive exactly as
    // given.
    auto package = initWithZipFileName(zipPath, password, "");
    if (!package) return std::nullopt;
    return package->dataAtFilename(fileName);
}

pf::Ref<ZVZipFilePackage> ZVZipFilePackage::initWithZipFile(pf::Ref<ZipArchive> zip, const std::string& password,
                                                            const std::string& dir) {
    // A null or unopened archive yields no package, so callers get nullptr rather than a package
    // that cannot read.
    if (!zip || !zip->isOpen()) return nullptr;
    auto package = pf::make<ZVZipFilePackage>();
    package->password_ = password;
    package->baseDir_ = dir;
    package->setZip(std::move(zip));
    return package;
}

pf::Ref<ZVZipFilePackage> ZVZipFilePackage::initWithZipFileName(const std::string& zipPath, const std::string& password,
                                                                const std::string& dir) {
    auto zip = pf::make<ZipArchive>();
    if (!zip->unzipOpenFile(zipPath)) return nullptr;
    return initWithZipFile(std::move(zip), password, dir);
}

void ZVZipFilePackage::setZip(pf::Ref<ZipArchive> zip) {
    zip_ = std::move(zip);
    // The map is rebuilt on every setZip, because positions recorded for one archive point into
    // that archive's central directory only.
    setupFilePosMap();
}

void ZVZipFilePackage::setupFilePosMap() {
    filePosMap_.clear();
    if (zip_ && zip_->isOpen()) filePosMap_ = zip_->filePosMap();
}

std::optional<pf::Data> ZVZipFilePackage::dataAtFilename(const std::string& name) {
    if (!zip_ || !zip_->isOpen()) return std::nullopt;
    // With baseDir_ "tools" and name "a.png", the stored name searched for is "tools/a.png".
    const std::string lookup = baseDir_.empty() ? name : baseDir_ + "/" + name;
    // The name search runs only when the map has no such name or jumping to the recorded position
    // fails.
    if (!zip_->locateFileInZip(lookup, filePosMap_) && !zip_->locateFileInZip(lookup)) {
        ZVLogInfo("Item file is not found.");
        return std::nullopt;
    }
    // An empty password reads the entry plainly; any other text goes to the password read.
    return password_.empty() ? zip_->getCurrentFileDataInZip() : zip_->getCurrentFileDataInZipWithPassword(password_);
}
