// The note markup builder: the div block cut, printed back with only web picture sources and
// link targets, comments and forbidden elements gone, text escaped, and the helper operations.
#include <gtest/gtest.h>

#include "share/OpenPlatform/Evernote/OpenNote_Evernote.h"

namespace {

// The expected output wraps the body in the XML declaration, the DOCTYPE and the en-note root,
// each followed by spaces and a carriage return, and ends with \r before the closing tag.
std::string wrapped(const std::string& body) {
    return "<?xml version='1.0' encoding='utf-8'?>     \r<!DOCTYPE en-note SYSTEM "
           "\"http://xml.evernote.com/pub/enml2.dtd\">     \r<en-note>" +
           body + "\r</en-note>";
}

TEST(NoteMarkup, BuildsTheNoteFromTheDivBlock) {
    // Where divs exist, the cut runs from the first <div> to the last </div>, dropping the text
    // outside it and wrapping the rest in one more div; printed text and element starts are
    // preceded by \r.
    const struct {
        const char* name;
        std::string html;
        std::string body;
    } cases[] = {
        {"no div: unchanged", "<p>段落 & <b>粗体</b></p>", "<p>段落 & <b>粗体</b></p>"},
        {"two divs keep what stands between them", "前言<div>甲</div><p>中间</p><div>乙</div>后记",
         "\r<div>\r<div>\r甲</div>\r<p>\r中间</p>\r<div>\r乙</div></div>"},
        {"only src of img and href of a, br self-closed",
         "<div><img src=\"http://img.example/1.png\" width=\"10\"><a href=\"https://k5.example/a\" "
         "target=\"_blank\" onclick=\"x()\">链接</a><br></div>",
         "\r<div>\r<div><img src=\"http://img.example/1.png\"/>"
         "<a href=\"https://k5.example/a\">\r链接</a><br/></div></div>"},
        {"text escaped", "<div>a &amp; b &lt; c \"d\"</div>",
         "\r<div>\r<div>\ra &amp; b &lt; c &quot;d&quot;</div></div>"},
        {"scripts, styles, inputs and comments removed",
         "<div>前<script>alert(1)</script><!-- 广告 --><style>p{color:red}</style><input type=\"text\">后</div>",
         // what stood before each removed element stays: its line break
         "\r<div>\r<div>\r前\r\r\r\r后</div></div>"},
        {"links and pictures that are not web addresses lose them",
         "<div><a href=\"javascript:alert(1)\">点</a><img src=\"file:///etc/passwd\"></div>",
         "\r<div>\r<div><a>\r点</a><img/></div></div>"},
        {"an h element prints as h1", "<div><h>标题</h></div>", "\r<div>\r<div>\r<h1>\r标题</h1></div></div>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenNote_Evernote::buildEverNoteWithString(c.html), wrapped(c.body)) << c.name;
    // No input gives no note.
    EXPECT_FALSE(OpenNote_Evernote::buildEverNoteWithString(std::nullopt));
}

TEST(NoteMarkup, EscapesTheFiveCharactersButNotExistingEntities) {
    // Entities already written (&amp;, &AMP;) are kept, while a bare & and < ' " > are escaped.
    EXPECT_EQ(OpenNote_Evernote::escapeInvalidXMLStringToEntity("x &amp; y &AMP; & z <'\">"),
              "x &amp; y &AMP; &amp; z &lt;&apos;&quot;&gt;");
    // &quot without its semicolon is not an entity, so its & is escaped.
    EXPECT_EQ(OpenNote_Evernote::escapeInvalidXMLStringToEntity("&quot"), "&amp;quot");
}

TEST(NoteMarkup, ForbiddenElementsAndStartTagsGo) {
    // Forbidden elements go whatever their case: a closed one with its content (iframe), a
    // self-closed one (link) and a lone start tag (Select); the stray </form> end tag stays.
    EXPECT_EQ(OpenNote_Evernote::removeForbiddenElement("a<IFRAME src=x>内</iframe>b<link/>c</form>d<Select>"),
              "abc</form>d");
    EXPECT_TRUE(OpenNote_Evernote::isForbiddenTag("noScript"));
    EXPECT_FALSE(OpenNote_Evernote::isForbiddenTag("div"));
}

TEST(NoteMarkup, PermittedElementsLoseTheirAttributesAndBareHeadingsAreRepaired) {
    // Attributes are stripped, and the p start tag is lowercased.
    EXPECT_EQ(OpenNote_Evernote::removePermitElementAttribute("<P class=\"x\">a</p><img src=\"1\"><hr size=2>"),
              "<p>a</p><img><hR>");
    // A bare <h> closed by </h> is removed together with its text; one closed by </h3> takes that
    // level.
    EXPECT_EQ(OpenNote_Evernote::checkAndModifyIllegalElemtn("<h>去掉</h>留<h>三级</h3>"), "留<h3>三级</h3>");
}

}  // namespace
