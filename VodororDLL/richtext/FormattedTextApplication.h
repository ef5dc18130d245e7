#pragma once
// The settings that formatted texts consult (link attributes, fonts, export
// options).  The rich text grows the class; the members here are those its
// owners call: the pages share one static instance, and the mouse-position
// display of the motion paths keeps a private one for its own formatted text.
class FormattedText;

class FormattedTextApplication {
public:
    FormattedTextApplication();
    ~FormattedTextApplication();
    FormattedTextApplication(const FormattedTextApplication&) = delete;
    FormattedTextApplication& operator=(const FormattedTextApplication&) = delete;

    // Formatted texts: the members they call (application tables, not built
    // yet; fixtures/runtime/RichTextStandIn.cpp stands in).  A document
    // tells its application of its start and of its end.
    void AddFormattedText(FormattedText* text);
    void RemoveFormattedText(FormattedText* text);
};
