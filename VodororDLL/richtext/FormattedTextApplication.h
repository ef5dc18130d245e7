#pragma once
// The settings that formatted texts consult (link attributes, fonts, export
// options).  The rich text grows the class; the members here are those the
// mouse-position display of the motion paths calls, which keeps a private
// instance for its own formatted text.
class FormattedTextApplication {
public:
    FormattedTextApplication();
    ~FormattedTextApplication();
    FormattedTextApplication(const FormattedTextApplication&) = delete;
    FormattedTextApplication& operator=(const FormattedTextApplication&) = delete;
};
