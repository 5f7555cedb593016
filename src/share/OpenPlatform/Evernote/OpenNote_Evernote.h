// The note service's platform object (platform id 10) and its note markup builder: the HTML text
// of a shared item cut to its block of div elements, re-parsed with libxml2 and printed back as
// well-formed markup keeping only the picture source and the link target (web addresses only),
// comments dropped, forbidden elements stripped, wrapped in the note markup's prologue and root.
//
//   auto note = OpenNote_Evernote::buildEverNoteWithString(html);   // nullopt for no text
//
// The markup operations keep no state and may run on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct _xmlNode;

class OpenNote_Evernote {
public:
    static std::optional<std::string> buildEverNoteWithString(const std::optional<std::string>& text);
    static std::optional<std::string> rebuildHTML(std::string_view text);
    static void printNode(const _xmlNode* node, int depth, std::string& result);
    static std::string restoreTagWithAttr(const _xmlNode* element, bool endSelf);
    static std::string escapeInvalidXMLStringToEntity(std::string_view text);
    static std::string removeForbiddenElement(const std::string& text);
    static bool isForbiddenTag(std::string_view name);
    static std::string removePermitElementAttribute(const std::string& text);
    static std::string checkAndModifyIllegalElemtn(const std::string& text);

    // The note markup's document type address (configuration "EvernoteDTDURL").
    static std::string dtdUrl();
};
