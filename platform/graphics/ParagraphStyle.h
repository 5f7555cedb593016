// How the lines of a paragraph are broken, aligned and spaced.
#pragma once

namespace pf {

enum class TextAlignment { Natural, Left, Center, Right, Justified };

enum class LineBreakMode {
    WordWrap,        // at word boundaries, characters only for a word longer than the line
    CharWrap,        // at any character
    Clip,            // one line a paragraph, cut at the edge
    TruncateHead,    // one line a paragraph (or the last line that fits), "…" at the start
    TruncateTail,    // ... "…" at the end
    TruncateMiddle,  // ... "…" in the middle
};

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    float lineSpacing = 0;        // added between the lines of a paragraph
    float paragraphSpacing = 0;   // added after a paragraph's last line
    float minimumLineHeight = 0;  // 0: no minimum
    float maximumLineHeight = 0;  // 0: no maximum

    bool operator==(const ParagraphStyle&) const = default;
};

}  // namespace pf
