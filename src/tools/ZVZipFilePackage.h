// Named entries of a tool package: whether an entry of exactly a name exists, and its bytes,
// optionally with a password and inside a base folder of the archive. Lookups go through a map
// from entry names to positions, so they do not scan the archive. The class operations never let
// an archive failure escape: a missing, damaged or non-zip file answers false or nothing.
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Data.h"
#include "pf/foundation/Object.h"
#include "tools/ZipArchive.h"

class ZVZipFilePackage : public pf::Object {
public:
    static bool locateFileInZip(const std::string& zipPath, const std::string& fileName);
    static std::optional<pf::Data> dataAtFileName(const std::string& zipPath, const std::string& password,
                                                  const std::string& fileName);

    // With an archive already open for reading.
    static pf::Ref<ZVZipFilePackage> initWithZipFile(pf::Ref<ZipArchive> zip, const std::string& password,
                                                     const std::string& dir);
    // Opens the archive itself; nothing when it cannot be opened.
    static pf::Ref<ZVZipFilePackage> initWithZipFileName(const std::string& zipPath, const std::string& password,
                                                         const std::string& dir);

    void setZip(pf::Ref<ZipArchive> zip);
    const pf::Ref<ZipArchive>& zip() const { return zip_; }
    void setupFilePosMap();
    const ZipArchive::FilePosMap& filePosMap() const { return filePosMap_; }
    const std::string& baseDir() const { return baseDir_; }
    const std::string& password() const { return password_; }

    // The bytes of one entry ("baseDir/name" when a base folder is set), nothing when absent.
    std::optional<pf::Data> dataAtFilename(const std::string& name);

private:
    pf::Ref<ZipArchive> zip_;
    std::string baseDir_;
    std::string password_;
    ZipArchive::FilePosMap filePosMap_;
};
