#pragma once
// What the engine calls of the rich text, which is not built yet: texts and
// fonts are recorded per formatted-text picture for the tests to read.
#include <string>
#include <vector>

class FormattedTextApplication;
class FormattedTextPicture;

namespace richtextseams {

// The arguments of one FormattedText::Font.
struct FontRecord {
    int size = 0;
    std::string faceName;
    unsigned long color = 0;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    int language = 0;
};

// One SetText of a picture: the text, the font last made before it, and
// whether a paragraph format was given.
struct TextRecord {
    std::string text;
    FontRecord font;
    bool withFormat = false;
};

struct PictureRecord {
    FormattedTextApplication* application = nullptr;
    std::vector<TextRecord> texts;
};

// The record of a live picture; null for one never made or already deleted.
PictureRecord* Record(const FormattedTextPicture* picture);
// Applications alive now.
int LiveApplications();

}  // namespace richtextseams
