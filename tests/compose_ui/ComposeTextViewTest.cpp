/*
 * Tests JVTextView editing, with every caret, selection and range counted in UTF-16 units. They
 * cover insertion at the caret, replacement with a range that runs past the end, and backward
 * deletion that removes a whole emoticon code or a whole emoji sequence at once. They also check
 * whether deleteEmoji reports that it removed a code. Each case builds a fresh view, so no state
 * carries from one case to the next.
 */
#include <gtest/gtest.h>

#include "compose/input/JVTextView.h"
#include "pf/foundation/Text.h"

namespace {

// One backward-delete case: the starting text, the caret and selection length, and the text and
// caret expected after a single delete.
struct Edit {
    const char* text;
    int64_t caret;
    int64_t selected;
    const char* expected;
    int64_t expectedCaret;
};

// The selection is set after the text, because setting the text first gives the caret a string to
// point into.
pf::Ref<JVTextView> viewWith(const std::string& text, int64_t caret, int64_t selected = 0) {
    auto view = pf::make<JVTextView>(pf::Rect(0, 0, 320, 100));
    view->setText(text);
    view->setSelectedRange(pf::Range(caret, selected));
    return view;
}

TEST(ComposeTextView, InsertsAtTheCaretKeepingASelection) {
    // The selection is kept, not replaced: "hello world" with caret 6 and 5 selected gets "x"
    // before "world", the caret lands at 7 and the selection length becomes 0.
    const struct {
        const char* text;
        int64_t caret, selected;
        const char* insert;
        const char* expected;
        int64_t caret2;
    } cases[] = {
        {"hello", 2, 0, "@abc ", "he@abc llo", 7},
        {"hello world", 6, 5, "x", "hello xworld", 7},
        {"", 0, 0, "#新版本# ", "#新版本# ", 6},
        {"😀", 2, 0, "[微笑]", "😀[微笑]", 6},
    };
    // The emoji case starts at caret 2 because the emoji takes two UTF-16 units; inserting the
    // four-unit code moves the caret to 2 + 4 = 6.
    for (const auto& c : cases) {
        auto view = viewWith(c.text, c.caret, c.selected);
        view->insertString(c.insert);
        EXPECT_EQ(view->text(), c.expected) << c.text;
        EXPECT_EQ(view->selectedRange().location, c.caret2) << c.text;
        EXPECT_EQ(view->selectedRange().length, 0) << c.text;
    }
}

// The range 3..103 runs past the five-character text, so it is cut to "lo". The result is "hel" +
// "x", with the caret just after the inserted text at 4.
TEST(ComposeTextView, ReplaceCutsTheRangeAtTheEnd) {
    auto view = viewWith("hello", 0);
    view->replaceString("x", pf::Range(3, 100));
    EXPECT_EQ(view->text(), "helx");
    EXPECT_EQ(view->selectedRange().location, 4);
}

TEST(ComposeTextView, DeleteTakesWholeEmoticonCodesAndWholeCharacters) {
    // The emoticon table is loaded first, because only codes found in it are deleted whole; an
    // unknown code loses just its closing bracket.
    JVTextView::reloadEmoticonTable();
    const Edit cases[] = {
        {"ab[微笑]", 6, 0, "ab", 2},            // a known code goes whole
        {"ab[不存在]", 7, 0, "ab[不存在", 6},   // an unknown one loses only its bracket
        {"ab]", 3, 0, "ab", 2},                 // no opening bracket
        {"abc", 0, 0, "abc", 0},                // nothing before the caret
        {"a😀", 3, 0, "a", 1},                   // a surrogate pair goes whole
        {"a👍🏽", 5, 0, "a", 1},            // an emoji with its skin tone
        {"a🇨🇳", 5, 0, "a", 1},                  // a flag: two regional indicators
        {"x👨‍👩‍👧", 9, 0, "x", 1},  // a family joined by zero-width joiners
        {"中文", 2, 0, "中", 1},
    };
    // The family case needs caret 9: "x" takes 1 unit, and each of the three people (2 units) and
    // two joiners (1 unit) adds 2+1+2+1+2 = 8.
    for (const auto& c : cases) {
        auto view = viewWith(c.text, c.caret, c.selected);
        view->deleteCustomEmoji();
        EXPECT_EQ(view->text(), c.expected) << c.text;
        EXPECT_EQ(view->selectedRange().location, c.expectedCaret) << c.text;
    }
}

// True only when a complete known code ends at the caret; an unclosed code or a plain character
// gives false.
TEST(ComposeTextView, DeleteEmojiAnswersWhetherItRemovedACode) {
    JVTextView::reloadEmoticonTable();
    EXPECT_TRUE(viewWith("[大笑]", 4)->deleteEmoji());
    EXPECT_FALSE(viewWith("[大笑", 3)->deleteEmoji());
    EXPECT_FALSE(viewWith("x", 1)->deleteEmoji());
}

}  // namespace
