#pragma once
// The settings that formatted texts consult (link attributes, fonts, export
// options).  The rich text grows the class; the members here are those its
// owners call: the pages share one static instance, and the mouse-position
// display of the motion paths keeps a private one for its own formatted text.
class FormattedTextApplication {
public:
    FormattedTextApplication();
    ~FormattedTextApplication();
    FormattedTextApplication(const FormattedTextApplication&) = delete;
    FormattedTextApplication& operator=(const FormattedTextApplication&) = delete;
};
