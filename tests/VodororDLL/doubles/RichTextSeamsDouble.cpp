// The rich text is not built yet: the members the engine calls, recording
// what pictures were given to show.
#include "tests/VodororDLL/doubles/RichTextSeamsDouble.h"

#include <map>

#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"

namespace richtextseams {
namespace {

// Keyed by the picture's address; an entry lives from the picture's constructor to its destructor.
std::map<const FormattedTextPicture*, PictureRecord>& Pictures() {
    static std::map<const FormattedTextPicture*, PictureRecord> pictures;
    return pictures;
}

int g_applications = 0;
// A font carries no data here: SetText takes the one made last.
FontRecord g_lastFont;

}  // namespace

// Looks up without inserting, so asking about an unknown picture does not create a record. The
// pointer stays good until that picture is deleted, as map entries do not move.
PictureRecord* Record(const FormattedTextPicture* picture) {
    auto it = Pictures().find(picture);
    return it == Pictures().end() ? nullptr : &it->second;
}

int LiveApplications() { return g_applications; }

}  // namespace richtextseams

using namespace richtextseams;

// Constructor and destructor keep the count in balance, so a test can see whether an application
// was left undeleted.
FormattedTextApplication::FormattedTextApplication() { ++g_applications; }
FormattedTextApplication::~FormattedTextApplication() { --g_applications; }

FormattedText::Font::Font(int size, const char* faceName, unsigned long color, bool bold, bool italic, bool underline,
                          bool strikeOut, WyLink*, const char*, const char*, Language language, bool, bool, int) {
    // Each font made replaces the previous record. If fonts of size 10 and then 12 are made before
    // a SetText, the text is recorded with 12, whichever font is passed.
    g_lastFont = FontRecord{size, faceName ? faceName : "", color, bold, italic, underline, strikeOut, language};
}

FormattedText::Absatz::Absatz(Alignment, Numbering) {}
FormattedText::Absatz::~Absatz() = default;

FormattedTextPicture::FormattedTextPicture(FormattedTextApplication* application) {
    Pictures()[this] = PictureRecord{application, {}};
}

FormattedTextPicture::~FormattedTextPicture() { Pictures().erase(this); }

// Appends, so repeated calls keep their order; a null text is recorded as an empty one.
void FormattedTextPicture::SetText(const char* text, FormattedText::Font, FormattedText::Absatz* format) {
    Pictures()[this].texts.push_back(TextRecord{text ? text : "", g_lastFont, format != nullptr});
}
