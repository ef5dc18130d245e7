#pragma once
// The picture that shows a formatted text.  The rich text grows the class
// (it becomes a displayer of its text); the members here are those the
// mouse-position display of the motion paths, the formatted-text
// declarations and the pages call.
#include "Platform/mfc/String.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/richtext/FormattedText.h"

class ActiveObject;
class FormattedTextApplication;

class FormattedTextPicture : public Picture {
public:
    // The reference point of the text's lines.
    enum Align : int { AlignTop = 0, AlignBaseline = 1, AlignBottom = 2 };

    // An empty text of the application, owned by the picture.
    explicit FormattedTextPicture(FormattedTextApplication* application);
    ~FormattedTextPicture() override;
    FormattedTextPicture(const FormattedTextPicture&) = delete;
    FormattedTextPicture& operator=(const FormattedTextPicture&) = delete;

    // Replaces the text by a plain text in one font, its paragraphs in the
    // format (null: left-aligned, unnumbered), and lays it out.
    void SetText(const char* text, FormattedText::Font font, FormattedText::Absatz* format);
    // Replaces the text by one read from RTF (the font name and size go to
    // the reader; null and -1 for none), and lays it out.
    void SetText(const char* rtf, bool flag, const char* fontName, int fontSize);

    // The wrap width; the text is laid out again.
    void SetOrigSize(int32_t width, int32_t height) override;
    // Stored for the next full layout.
    void SetAlign(Align align);
    void SetNoWrap(bool noWrap);
    // The object that shows the picture (null: none); the picture forgets it
    // when it dies.
    void SetActiveObject(ActiveObject* object);
    ActiveObject* GetActiveObject();

    void Clear() override;

    // Page texts: the member they call (page objects family).  The text the
    // picture shows now.
    virtual CString GetText();

protected:
    void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
               int32_t height, void* context) override;
    void BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                  int32_t height, void* context) override;
};
