#pragma once
// The picture that shows a formatted text.  The rich text grows the class
// (it becomes a Picture and a displayer of its text); the members here are
// those the mouse-position display of the motion paths calls.
#include "VodororDLL/richtext/FormattedText.h"

class FormattedTextApplication;

class FormattedTextPicture {
public:
    // An empty text of the application, owned by the picture.
    explicit FormattedTextPicture(FormattedTextApplication* application);
    ~FormattedTextPicture();
    FormattedTextPicture(const FormattedTextPicture&) = delete;
    FormattedTextPicture& operator=(const FormattedTextPicture&) = delete;

    // Replaces the text by a plain text in one font, its paragraphs in the
    // format (null: left-aligned, unnumbered), and lays it out.
    void SetText(const char* text, FormattedText::Font font, FormattedText::Absatz* format);
};
