/*
 * Turns the notifications of a formatted text into short strings and counts the calls of its
 * replacement hook, so that a test can compare what happened with a plain list. The displayer
 * appends one line per call in the order the calls arrive and does nothing else with them. The
 * hook passes markers, and normally replacements, on to the document, so that edits still take
 * effect while being counted. The free functions build ranges and fonts and read paragraphs back
 * as strings.
 */
#pragma once
// A displayer that writes down what a formatted text tells it, one short
// line per call, and a replacement hook that counts its calls and, unless
// told to do nothing, replaces through the document.
#include <string>
#include <vector>

#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextDisplayer.h"

namespace richtext_testing {

// The range from (par0, index0) to (par1, index1), caret at its end.
inline FormattedText::Marker Range(int par0, int index0, int par1, int index1) {
    return FormattedText::Marker(FormattedText::Position(par0, index0), FormattedText::Position(par1, index1), false);
}

// A position reads as paragraph, dot, index, and a marker as two of them, so a range from
// paragraph 0, index 2 to paragraph 1, index 0 becomes 0.2-1.0.
inline std::string Text(FormattedText::Position p) { return std::to_string(p.par) + "." + std::to_string(p.index); }
inline std::string Text(const FormattedText::Marker& m) { return Text(m.begin) + "-" + Text(m.end); }

class RecordingDisplayer : public FormattedTextDisplayer {
public:
    // The list grows until the test clears it, so clear it before the step whose calls are to be
    // checked.
    std::vector<std::string> calls;

    void BeginUpdate() override { calls.push_back("begin"); }
    void EndUpdate() override { calls.push_back("end"); }
    void MarkerChanged(FormattedText::Marker marker, bool notify) override {
        calls.push_back("marker " + Text(marker) + (notify ? " notify" : ""));
    }
    void NumOfMarkersChanging(int count) override { calls.push_back("markers " + std::to_string(count)); }
    void FontDeleted(short font) override { calls.push_back("font deleted " + std::to_string(font)); }
    void FontInserted(short font) override { calls.push_back("font inserted " + std::to_string(font)); }
    void FontModified(short font) override { calls.push_back("font modified " + std::to_string(font)); }
    void ParagraphDeleted(int par) override { calls.push_back("deleted " + std::to_string(par)); }
    void ParagraphInserted(int par) override { calls.push_back("inserted " + std::to_string(par)); }
    void ParagraphModified(ParagraphModifiedKind kind, int par, int pos, int count) override {
        // The kind is used directly as an index, so the names must stay in the order of the
        // enumeration's values, and a kind must lie between 0 and 3.
        static const char* const names[] = {"chars inserted", "chars deleted", "?", "format"};
        calls.push_back(std::string(names[kind]) + " " + std::to_string(par) + " " + std::to_string(pos) + " " +
                        std::to_string(count));
    }
    void ParagraphRedraw(int par) override { calls.push_back("redraw " + std::to_string(par)); }
    void LinkAttributesChanged() override { calls.push_back("links"); }

    // The calls of one kind (their lines start with the prefix).
    std::vector<std::string> Only(const std::string& prefix) const {
        // The prefix is compared at the start of a line only. Since marker is also the beginning
        // of markers, pass it with its trailing blank to get the marker lines alone.
        std::vector<std::string> out;
        for (const std::string& call : calls) {
            if (call.rfind(prefix, 0) == 0) out.push_back(call);
        }
        return out;
    }
};

class CountingHook : public FormattedText::ReplaceTextExit {
public:
    // When false, a replacement is counted but the document and the removed text are left
    // untouched.
    bool replaceThrough = true;
    int replaces = 0;
    int markers = 0;
    int drags = 0;

    void ReplaceText(FormattedText* document, FormattedText* text, FormattedText::Marker& m, FormattedText& removed,
                     Mergeability) override {
        ++replaces;
        // This goes to doReplaceText, the step that does the work, with the caller's marker and
        // removed text passed along for it to fill in.
        if (replaceThrough) document->doReplaceText(text, m, removed);
    }
    void Undo() override {}
    void Redo() override {}
    void RightClick() override {}
    void SetMarker(FormattedText* document, FormattedText::Marker m, int n) override {
        // Unlike replacements, markers reach the document whatever replaceThrough says.
        ++markers;
        document->SetMarker(m, n);
    }
    bool AllowSplit() override { return true; }
    void Splitted(WyString) override {}
    bool AllowRTF() override { return true; }
    bool AllowAttributeChange() override { return true; }
    void FilterPlainText(WyString&) override {}
    bool SwallowChar(char) override { return false; }
    // Beginning and ending both count, so one complete drag adds 2.
    void BeginDrag(WyString, IDataObject*, int) override { ++drags; }
    void EndDrag() override { ++drags; }
};

// 12-point Arial, black, plain, no link, English.
inline FormattedText::Font Plain(int size = 12, unsigned long color = 0, bool bold = false) {
    return FormattedText::Font(size, "Arial", color, bold, false, false, false, nullptr, "", "", 1033, false, false, 0);
}

// The characters of a paragraph as text (breaks as '\n').
inline std::string Chars(FormattedText& text, int par) {
    std::string out;
    FormattedText::Absatz* paragraph = text.GetPar(par);
    // A paragraph's closing break is one of its characters, so Hello followed by another paragraph
    // comes out with a line feed at its end.
    for (int i = 0; i < paragraph->GetNumOfChars(); ++i) out += paragraph->GetChar(i)->GetZeichen();
    return out;
}

// One string per paragraph; an empty last paragraph gives an empty string, so a text that ends in
// a break has one entry more.
inline std::vector<std::string> Paragraphs(FormattedText& text) {
    std::vector<std::string> out;
    for (int par = 0; par < text.GetNumOfPars(); ++par) out.push_back(Chars(text, par));
    return out;
}

}  // namespace richtext_testing
