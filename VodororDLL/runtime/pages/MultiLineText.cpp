// Long texts over numbered text objects: tokens, line filling, cutting of
// words wider than a line and the closing ellipsis.
#include "VodororDLL/runtime/pages/MultiLineText.h"

#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/pages/Page.h"

namespace {

// Where lines may break; the hyphen is listed twice.
constexpr const char kDelimiters[] = " /\\,.?-><+-)\n";

}  // namespace

CString GetToken(const char* text, const char* delimiters, char* found) {
    static CString strCaller;
    if (text != nullptr) strCaller = text;
    const int at = strCaller.FindOneOf(delimiters != nullptr ? delimiters : "");
    CString token;
    char next = 0;
    if (at < 0) {
        token = strCaller;
        strCaller.Empty();
    } else {
        token = strCaller.Left(at);
        next = strCaller[at];
        strCaller = strCaller.Mid(at + 1);
    }
    if (found != nullptr) *found = next;
    return token;
}

extern "C" int SetMultiLineText(const char* prefix, int first, int last, const char* text, int maxWidth, Page* page) {
    static CString strDisplay;
    if (page == nullptr) return 0;
    char delimiter = 0;
    CString token = GetToken(text != nullptr ? text : "", kDelimiters, &delimiter);
    int result = 0;
    for (int line = first; line <= last; ++line) {
        CString name;
        name.Format("%s%d", prefix != nullptr ? prefix : "", line);
        page->Text(name, "");
        TextObject* object = page->FindTextA(name);
        strDisplay.Empty();
        result = 1;
        if (object == nullptr) continue;

        // Whole tokens while they fit; a blank or a line feed after a token
        // takes no room at the end of the line.
        while (!token.IsEmpty() || delimiter != 0) {
            CString candidate = token;
            const bool counted = delimiter != ' ' && delimiter != '\n' && delimiter != 0;
            if (counted) candidate += delimiter;
            if (object->GetLength(strDisplay + candidate) >= maxWidth) {
                result = 0;
                break;
            }
            strDisplay += token;
            if (delimiter != '\n' && delimiter != 0) strDisplay += delimiter;
            const bool lineFeed = delimiter == '\n';
            token = GetToken(nullptr, kDelimiters, &delimiter);
            if (lineFeed) break;
        }

        // A token wider than the whole line: as much of it as fits, and its
        // rest is all that is left of the text.  (Only when it did not fit:
        // an empty line a line feed ended keeps the following text whole.)
        if (result == 0 && !token.IsEmpty() && strDisplay.IsEmpty()) {
            CString part = token;
            while (!part.IsEmpty() && object->GetLength(part) > maxWidth) part = part.Left(part.GetLength() - 1);
            strDisplay = part;
            token = GetToken(token.Mid(part.GetLength()), kDelimiters, &delimiter);
        }

        if (line == last && (!token.IsEmpty() || delimiter != 0)) {
            strDisplay += "...";
            while (object->GetLength(strDisplay) > maxWidth && strDisplay.GetLength() > 4) {
                strDisplay = strDisplay.Left(strDisplay.GetLength() - 4) + "...";
            }
        }
        object->SetTextOnly(strDisplay);
    }
    return result;
}
