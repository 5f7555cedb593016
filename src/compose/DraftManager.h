// Unsent compose items on disk: one folder per user and per draft under
// "<application support>/Drafts", holding "draft.plist" and, after an explicit save, the
// draft's voice clip and picture files. User ids and draft ids become folder names only as safe
// path components (an unsafe id gets a stable hexadecimal encoding), so no id can reach outside
// its user's folder. Main thread; synchronous file operations.
#pragma once

#include <string>
#include <vector>

#include "pf/foundation/Object.h"
#include "model/Draft.h"

class DraftManager {
public:
    // "<support>/Drafts/<relative>".
    static std::string getDraftDirectory(const std::string& relativePath);
    // The folder of a user's drafts and of one draft.
    static std::string userDraftsDirectory(const std::string& userId);
    static std::string draftDirectory(const std::string& userId, const std::string& draftId);

    // Explicit save: writes the draft folder and moves the media into it. Autosave: the same
    // record, the media left where they are. Both write "draft.plist" atomically and answer
    // whether it was written (a draft without an id is refused).
    static bool saveDraft(const pf::Ref<Draft>& draft, const std::string& userId);
    static bool autoDraft(const pf::Ref<Draft>& draft, const std::string& userId);

    // YES when the draft's folder existed and was removed.
    static bool removeDraft(const pf::Ref<Draft>& draft, const std::string& userId);
    static void removeAllDraftsForUserId(const std::string& userId);

    // One draft of the user signed in now (or of the given user); nil when there is none.
    static pf::Ref<Draft> draftWithDraftId(const std::string& draftId);
    static pf::Ref<Draft> draftWithDraftId(const std::string& draftId, const std::string& userId);
    // Every readable draft of the user, newest save first.
    static std::vector<pf::Ref<Draft>> draftsWithUserId(const std::string& userId);
    // The draft of the user signed in now with the largest numeric id; nil when none.
    static pf::Ref<Draft> lastDraft();
    static pf::Ref<Draft> lastDraftForUserId(const std::string& userId);

    // Takes a stored draft off the disk for editing: media into the send cache folder, the
    // draft folder deleted (of the user signed in now, or the given user). Answers the draft.
    static pf::Ref<Draft> getSendingDraftWithDraft(const pf::Ref<Draft>& draft);
    static pf::Ref<Draft> getSendingDraftWithDraft(const pf::Ref<Draft>& draft, const std::string& userId);
    // The send cache folder, created when missing.
    static std::string getSendingDraftFileDir();
    // Moves a file into a folder under its own name: the new path, the old path when the move
    // failed, "" when either argument is empty.
    static std::string getNewFilePathWithDir(const std::string& dir, const std::string& oldFilePath);
    static bool addSkipBackupAttributeToFileAtPath(const std::string& path);

    // The user id of the user signed in now ("" for none).
    static std::string currentUserId();

    // Summary of a draft's text: whole up to 163 characters, else the first 163 and "...".
    static std::string summaryOfText(const std::string& text);
};
