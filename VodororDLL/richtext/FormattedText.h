#pragma once
// The formatted-text document: paragraphs of characters in fonts.  The rich
// text grows the class; the members here are those the mouse-position
// display of the motion paths calls: a font for a plain text in one font and
// a paragraph format to lay it out with.
class WyLink;

class FormattedText {
public:
    // Paragraph alignment.
    enum Alignment { Left = 0, Center = 1, Right = 2, Justify = 3 };
    // A Windows language identifier (1033: English, United States).
    using Language = int;

    // One entry of a document's font table.
    class Font {
    public:
        // size in points; colour 0x00RRGGBB; link null for none (not taken
        // over); the two texts a run carries; the attributes inherited from
        // another character (0: none).
        Font(int size, const char* faceName, unsigned long color, bool bold, bool italic, bool underline,
             bool strikeOut, WyLink* link, const char* extraText1, const char* extraText2, Language language,
             bool marked, bool extraFlag, int inherited);
    };

    // A paragraph; used here as the format of the paragraphs of a new text.
    class Absatz {
    public:
        enum Numbering { NoNumbering = 0, Bullet = 1 };

        // Indents 0, no tab stops, no characters.
        Absatz(Alignment alignment, Numbering numbering);
        ~Absatz();
        Absatz(const Absatz&) = delete;
        Absatz& operator=(const Absatz&) = delete;
    };
};
