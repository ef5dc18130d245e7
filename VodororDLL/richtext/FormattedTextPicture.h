#pragma once
// The picture that shows a formatted text.  The rich text grows the class
// (it becomes a Picture and a displayer of its text); the members here are
// those the mouse-position display of the motion paths and the pages call.
#include "Platform/mfc/String.h"
#include "VodororDLL/richtext/FormattedText.h"

class FormattedTextApplication;

class FormattedTextPicture {
public:
    // An empty text of the application, owned by the picture.
    explicit FormattedTextPicture(FormattedTextApplication* application);
    virtual ~FormattedTextPicture();
    FormattedTextPicture(const FormattedTextPicture&) = delete;
    FormattedTextPicture& operator=(const FormattedTextPicture&) = delete;

    // Replaces the text by a plain text in one font, its paragraphs in the
    // format (null: left-aligned, unnumbered), and lays it out.
    void SetText(const char* text, FormattedText::Font font, FormattedText::Absatz* format);

    // Page texts: the member they call (page objects family).  The text the
    // picture shows now.
    virtual CString GetText();
};
