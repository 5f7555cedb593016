/*
 * Stores each user's drafts as one folder per draft under the app-support "Drafts" folder, each
 * holding an XML property list. saveDraft writes the record and moves the audio and image files
 * into the draft's folder; autoDraft writes the same record but leaves the media where it is.
 * Reading parses a record back into a Draft, keeping a media path only when it resolves to a
 * regular file under the user's drafts folder or the send cache. Listing sorts the drafts newest
 * save first. getSendingDraftWithDraft moves a draft's media into the send cache and then deletes
 * its folder.
 */
#include "compose/DraftManager.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "api/ApiServices.h"
#include "api/InfoSummaryDataResponseParser.h"
#include "api/RunInfo.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/Text.h"
#include "model/InfoSummary.h"

using pf::FileManager;
using pf::Ref;

namespace {

const char kPlistName[] = "draft.plist";

// Returns the text after the last '/', or the whole string when there is none. For example, "a/b/"
// gives "".
std::string lastComponent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Moves a file into `dir` under its own name. The new path on success; nullopt on failure.
std::optional<std::string> moveInto(const std::string& dir, const std::string& path, pf::Error* error) {
    const std::string target = pf::joinPath(dir, lastComponent(path));
    // A file already in place counts as moved and is not touched.
    if (target == path) return target;
    if (!FileManager::exists(path)) {
        if (error) *error = pf::Error::withDescription(FileManager::kErrorDomain, 2, "no such file");
        return std::nullopt;
    }
    // A file already at the target belongs to someone else (another draft's clip of the same
    // name): the move fails rather than deleting it.
    if (FileManager::exists(target)) {
        if (error) *error = pf::Error::withDescription(FileManager::kErrorDomain, 17, "a file exists at the target");
        return std::nullopt;
    }
    if (!FileManager::move(path, target, error)) return std::nullopt;
    return target;
}

// Creates any missing intermediate folders. Only a folder made here gets the skip-backup
// attribute; an existing folder is left as it is.
bool prepareFolder(const std::string& folder) {
    if (FileManager::isDirectory(folder)) return true;
    if (!FileManager::createDirectory(folder, true)) {
        ZVLogError("could not create draft folder");
        return false;
    }
    DraftManager::addSkipBackupAttributeToFileAtPath(folder);
    return true;
}

// moveMedia is true for saveDraft and false for autoDraft. It also decides whether saveReason is
// written.
bool writeDraft(const Ref<Draft>& draft, const std::string& userId, bool moveMedia) {
    // An empty id gives no folder name, so nothing is written and false is returned.
    if (!draft || draft->draftId().empty()) {
        ZVLogError("draft without an id not saved");
        return false;
    }
    const std::string folder = DraftManager::draftDirectory(userId, draft->draftId());
    if (!prepareFolder(folder)) return false;

    pf::Dictionary plist;
    if (!draft->audioFilePath().empty()) {
        std::string path = draft->audioFilePath();
        if (moveMedia) {
            pf::Error error;
            auto moved = moveInto(folder, path, &error);
            // A failed move keeps the clip where it is: pointing at a file that is not there
            // would lose it when the draft is read back.
            if (moved) path = *moved;
            else ZVLogInfo("Unable to move audio file: %s", error.localizedDescription().c_str());
        }
        // The path is written back to the draft, so after a move the in-memory draft points at the
        // file's new location.
        draft->setAudioFilePath(path);
        plist.set("audioFilePath", path);
    }
    // Empty strings are left out of the record.
    if (!draft->text().empty()) plist.set("text", draft->text());
    if (!draft->oldText().empty()) plist.set("oldText", draft->oldText());
    if (!draft->originalArticleId().empty()) plist.set("originalArticleId", draft->originalArticleId());
    if (!draft->originalData().empty()) plist.set("originalData", draft->originalData());
    plist.set("type", static_cast<int>(draft->type()));
    plist.set("flag", draft->flag());
    // Stored as a float, so a longer duration loses precision. The reader reads it back as a
    // double.
    plist.set("duration", static_cast<float>(draft->duration()));
    plist.set("saveTime", draft->saveTime());
    plist.set("draftId", draft->draftId());

    if (Ref<ImageModel> image = draft->aImageModel()) {
        pf::Dictionary images;
        // A missing file is only logged: its path is still recorded and, when moving, a move is
        // still tried. The path kept is the new one only when the move succeeded. An empty path is
        // returned as is and gets no key.
        auto keep = [&](const char* key, const std::string& path, bool original) -> std::string {
            if (path.empty()) return path;
            if (!FileManager::exists(path)) {
                if (original) ZVLogInfo("保存草稿，原始图片文件不存在");
                else ZVLogInfo("图片文件不存在");
            }
            std::string result = path;
            if (moveMedia) {
                pf::Error error;
                auto moved = moveInto(folder, path, &error);
                if (moved) result = *moved;
                else ZVLogInfo("Unable to move image file: %s", error.localizedDescription().c_str());
            }
            images.set(key, result);
            return result;
        };
        // Each setter receives the kept path, so the model follows its files.
        image->setOriginalImage(keep("originalImage", image->originalImage(), true));
        image->setEditeImage(keep("editeImage", image->editeImage(), false));
        image->setEditeFilterImage(keep("editeFilterImage", image->editeFilterImage(), false));
        // The filter choice survives a reopen, so the upload filters the original the same way.
        images.set("filtertype", static_cast<int>(image->filtertype()));
        // The tilt-shift edges are written only when the band is present.
        if (image->hasTiltShiftBand()) {
            images.set("tiltShiftTop", double(image->tiltShiftTop()));
            images.set("tiltShiftBottom", double(image->tiltShiftBottom()));
        }
        plist.set("imageModel", std::move(images));
    }
    // Only saveDraft writes saveReason; records written by autoDraft leave it out.
    if (moveMedia && !draft->saveReason().empty()) plist.set("saveReason", draft->saveReason());

    pf::Error error;
    // Written with mode 0600, so only the file's owner can read or write it.
    if (!pf::PropertyList::writeFile(pf::Value(std::move(plist)), pf::joinPath(folder, kPlistName),
                                     pf::PropertyList::Format::Xml, 0600, &error)) {
        ZVLogError("could not write draft: %s", error.localizedDescription().c_str());
        return false;
    }
    return true;
}

// Whether a media path of a draft record, with its links followed, lies inside one of the folders
// a draft's media may live in (the user's drafts folder, the send cache). A record naming any
// other file ("/etc/passwd", "../..", a link out) is treated as naming a missing file, so it is
// never uploaded, moved or deleted.
bool resolvesInside(const std::string& path, const std::vector<std::string>& roots) {
    std::error_code ec;
    // canonical resolves links and ".." segments, and it fails for a path that does not exist.
    const auto real = std::filesystem::canonical(path, ec);
    // Only regular files count; folders and missing paths give false.
    if (ec || !std::filesystem::is_regular_file(real, ec)) return false;
    for (const auto& root : roots) {
        const auto base = std::filesystem::canonical(root, ec);
        if (ec) continue;
        auto r = real.begin();
        bool inside = true;
        // Every component of the root must match the start of the path. For example, root
        // /a/Drafts/u and path /a/Drafts/u/1/x.m4a match on all root components and leave two
        // over, so the path is inside. /a/Drafts/u2/x stops matching at "u2".
        for (auto b = base.begin(); b != base.end(); ++b, ++r)
            if (r == real.end() || *r != *b) {
                inside = false;
                break;
            }
        // Requiring components left over rejects a path that is the root itself.
        if (inside && r != real.end()) return true;
    }
    return false;
}

// folder is one draft's folder. The part before its last '/' is the user's drafts folder, which
// serves as one of the allowed roots.
Ref<Draft> readDraftFolder(const std::string& folder, const std::string& fallbackId) {
    const std::string userFolder = folder.substr(0, folder.find_last_of('/'));
    const std::vector<std::string> roots{userFolder, DraftManager::getSendingDraftFileDir()};
    const std::string path = pf::joinPath(folder, kPlistName);
    // A folder with no record file gives no draft.
    if (!FileManager::isFile(path)) return nullptr;
    auto value = pf::PropertyList::readFile(path);
    if (!value || !value->isDictionary()) {
        // Kept for recovery; the draft no longer lists, and a save under its id starts afresh.
        if (auto aside = FileManager::setAside(path, "not a draft property list"))
            ZVLogError("damaged draft %s set aside as %s", path.c_str(), aside->c_str());
        return nullptr;
    }
    const pf::Value& d = *value;

    auto draft = pf::make<Draft>();
    draft->setType(d["type"].intValue());
    const std::string audio = d["audioFilePath"].stringValue();
    // The duration is taken only with an audio path that passes the check. A rejected clip leaves
    // both the path and the duration unset.
    if (!audio.empty() && resolvesInside(audio, roots)) {
        draft->setAudioFilePath(audio);
        draft->setDuration(d["duration"].doubleValue());
    }
    // The stored id is the draft's own; the folder name may be its encoding.
    const std::string storedId = d["draftId"].stringValue();
    draft->setDraftId(storedId.empty() ? fallbackId : storedId);
    draft->setOriginalArticleId(d["originalArticleId"].stringValue());
    if (const pf::Data* data = d["originalData"].asData()) draft->setOriginalData(*data);
    draft->setText(d["text"].stringValue());
    draft->setOldText(d["oldText"].stringValue());
    draft->setFlag(d["flag"].boolValue());
    draft->setSaveTime(d["saveTime"].doubleValue());
    // The summary is not stored; it is worked out from the text each time the draft is read.
    draft->setSummaryText(DraftManager::summaryOfText(draft->text()));

    if (const pf::Dictionary* images = d["imageModel"].asDictionary()) {
        auto model = pf::make<ImageModel>();
        model->initWithDictionary(*images);
        // The record keeps the whole filter index (0-9), not just whether a filter was chosen.
        model->setFiltertype((*images)["filtertype"].intValue());
        // The model is kept only when all three paths are non-empty and resolve inside the roots.
        // An image path left empty at save time, or a single missing file, therefore drops the
        // whole model.
        const std::string paths[] = {model->originalImage(), model->editeFilterImage(), model->editeImage()};
        const bool complete = std::all_of(std::begin(paths), std::end(paths),
                                          [&](const std::string& p) { return !p.empty() && resolvesInside(p, roots); });
        if (complete) draft->setAImageModel(model);
    }
    if (!draft->originalData().empty()) {
        auto summary = pf::cast<InfoSummary>(InfoSummaryDataResponseParser::infoSummaryWithData(draft->originalData()));
        if (summary) {
            // The parsed summary's height is reset to 0 before it is attached.
            summary->setHeight(0);
            draft->setOrignialInfo(summary);
        }
    }
    return draft;
}

// Folder name of a draft id; "" for an id that cannot name a folder at all.
std::string draftFolderName(const std::string& draftId) {
    if (draftId.empty()) return "";
    // Draft ids are turned into folder names the same way user ids are.
    return ZVUserDefaults::folderNameForUser(draftId);
}

}  // namespace

// The root is <app support>/Drafts, and relativePath is joined under it.
std::string DraftManager::getDraftDirectory(const std::string& relativePath) {
    return pf::joinPath(pf::joinPath(ZVSandbox::appSupportPath(), "Drafts"), relativePath);
}

std::string DraftManager::userDraftsDirectory(const std::string& userId) {
    return getDraftDirectory(ZVUserDefaults::folderNameForUser(userId));
}

// Returns "" when the id has no folder name, and callers treat "" as no draft.
std::string DraftManager::draftDirectory(const std::string& userId, const std::string& draftId) {
    const std::string name = draftFolderName(draftId);
    if (name.empty()) return "";
    return pf::joinPath(userDraftsDirectory(userId), name);
}

bool DraftManager::saveDraft(const Ref<Draft>& draft, const std::string& userId) {
    return writeDraft(draft, userId, true);
}

bool DraftManager::autoDraft(const Ref<Draft>& draft, const std::string& userId) {
    return writeDraft(draft, userId, false);
}

// Returns false for a null draft, an id with no folder name, or a folder that does not exist.
// Otherwise it returns the result of removing the whole folder, including any media that saveDraft
// moved into it.
bool DraftManager::removeDraft(const Ref<Draft>& draft, const std::string& userId) {
    if (!draft) return false;
    const std::string folder = draftDirectory(userId, draft->draftId());
    if (folder.empty() || !FileManager::isDirectory(folder)) return false;
    return FileManager::remove(folder);
}

// Removes the user's drafts folder and everything in it.
void DraftManager::removeAllDraftsForUserId(const std::string& userId) {
    const std::string folder = userDraftsDirectory(userId);
    if (FileManager::exists(folder)) FileManager::remove(folder);
}

Ref<Draft> DraftManager::draftWithDraftId(const std::string& draftId) {
    return draftWithDraftId(draftId, currentUserId());
}

Ref<Draft> DraftManager::draftWithDraftId(const std::string& draftId, const std::string& userId) {
    const std::string folder = draftDirectory(userId, draftId);
    if (folder.empty()) return nullptr;
    return readDraftFolder(folder, draftId);
}

std::vector<Ref<Draft>> DraftManager::draftsWithUserId(const std::string& userId) {
    std::vector<Ref<Draft>> drafts;
    const std::string dir = userDraftsDirectory(userId);
    auto entries = FileManager::contentsOfDirectory(dir);
    if (!entries) return drafts;
    for (const std::string& name : *entries) {
        // Entries that fail isSafePathComponent are skipped. Each folder name also serves as the
        // fallback id when the record has none.
        if (!pf::isSafePathComponent(name)) continue;
        if (auto draft = readDraftFolder(pf::joinPath(dir, name), name)) drafts.push_back(draft);
    }
    // The stable sort keeps directory order among drafts with equal save times.
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const Ref<Draft>& a, const Ref<Draft>& b) { return a->saveTime() > b->saveTime(); });
    return drafts;
}

Ref<Draft> DraftManager::lastDraft() { return lastDraftForUserId(currentUserId()); }

Ref<Draft> DraftManager::lastDraftForUserId(const std::string& userId) {
    const std::string dir = userDraftsDirectory(userId);
    auto entries = FileManager::contentsOfDirectory(dir);
    if (!entries || entries->empty()) return nullptr;
    // Names are compared as integers read by strtoll, and a name that does not start with a number
    // reads as 0. For example, among "17", "205" and "abc" it picks "205". On equal values the
    // first entry listed wins, and saveTime plays no part.
    auto value = [](const std::string& name) { return std::strtoll(name.c_str(), nullptr, 10); };
    const auto best = std::max_element(entries->begin(), entries->end(),
                                       [&](const std::string& a, const std::string& b) { return value(a) < value(b); });
    return readDraftFolder(pf::joinPath(dir, *best), *best);
}

Ref<Draft> DraftManager::getSendingDraftWithDraft(const Ref<Draft>& draft) {
    return getSendingDraftWithDraft(draft, currentUserId());
}

// Each media file moves into the send cache and the image model is rebuilt from the new paths,
// copying the filter and tilt-shift values; the draft's folder is then deleted. The same Draft
// object is changed and returned.
Ref<Draft> DraftManager::getSendingDraftWithDraft(const Ref<Draft>& draft, const std::string& userId) {
    if (!draft) return draft;
    const std::string dir = getSendingDraftFileDir();
    if (!draft->audioFilePath().empty()) draft->setAudioFilePath(getNewFilePathWithDir(dir, draft->audioFilePath()));
    if (Ref<ImageModel> old = draft->aImageModel()) {
        auto model = pf::make<ImageModel>();
        model->setOriginalImage(getNewFilePathWithDir(dir, old->originalImage()));
        model->setEditeFilterImage(getNewFilePathWithDir(dir, old->editeFilterImage()));
        model->setEditeImage(getNewFilePathWithDir(dir, old->editeImage()));
        model->setFiltertype(old->filtertype());
        model->setTiltShiftTop(old->tiltShiftTop());
        model->setTiltShiftBottom(old->tiltShiftBottom());
        draft->setAImageModel(model);
    }
    removeDraft(draft, userId);
    return draft;
}

// Creates the send cache folder, with any missing intermediates, when it is absent, and returns
// its path either way.
std::string DraftManager::getSendingDraftFileDir() {
    const std::string dir = pf::joinPath(ZVSandbox::appSupportPath(), "SendMessageFileCach");
    if (!FileManager::isDirectory(dir)) FileManager::createDirectory(dir, true);
    return dir;
}

// Returns "" for an empty folder or path. Otherwise it returns the moved path, or the old path
// when the move fails, which includes the case of a same-named file already in the folder.
std::string DraftManager::getNewFilePathWithDir(const std::string& dir, const std::string& oldFilePath) {
    if (dir.empty() || oldFilePath.empty()) return "";
    if (!FileManager::exists(oldFilePath)) ZVLogInfo("图片文件不存在");
    pf::Error error;
    auto moved = moveInto(dir, oldFilePath, &error);
    if (moved) return *moved;
    ZVLogInfo("Unable to move audio file: %s", error.localizedDescription().c_str());
    return oldFilePath;
}

bool DraftManager::addSkipBackupAttributeToFileAtPath(const std::string& path) {
    // Our backup tools honour this attribute the way the phone's honoured its flag.
    const char one = 1;
    // Sets a one-byte extended attribute on the path. On failure it logs and returns false.
    if (setxattr(path.c_str(), "user.pf.skip-backup", &one, 1, 0) != 0) {
        ZVLogInfo("Error excluding %s from backup %s", lastComponent(path).c_str(), "setxattr failed");
        return false;
    }
    return true;
}

// Returns "" when the current run info has no user.
std::string DraftManager::currentUserId() {
    Ref<JVUser> user = ApiServices::currentRunInfo().user();
    return user ? user->userId() : "";
}

// Text of 164 or more UTF-16 units is cut to its first 163 and gets "..." added. For example, 200
// units become 163 plus three dots, while text of 163 units is kept whole.
std::string DraftManager::summaryOfText(const std::string& text) {
    if (pf::text::utf16Length(text) >= 164) return pf::text::substringTo(text, 163) + "...";
    return text;
}
