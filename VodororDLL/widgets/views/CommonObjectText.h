#pragma once
// The text widget: a widget over a text object it owns, made from a text
// declaration of the page script, from a font and a colour, or given.  It
// keeps the text it was given unshortened and may show a copy shortened
// with an ellipsis to a width.
#include "VodororDLL/widgets/base/CommonObject.h"

class DynaText;
class Font;
class TextObject;

class CommonObjectText : public CommonObject {
public:
    static constexpr int kNoZOrder = -32768;
    // The side of the one-colour pictures seen through the letters.
    static constexpr int kColorPictureSize = 10000;

    explicit CommonObjectText(CommonObjectEventManager* manager);
    // The page script's declaration of that name shows the text; maxWidth -1
    // shows it as it is, any other width through SetText.
    CommonObjectText(CommonObjectEventManager* manager, WyString declarationName, WyString text, int maxWidth,
                     bool asPath);
    // A text in the font at (x, y); colour: a non-zero lowest byte gives the
    // letters the colour of the other three bytes (red, green, blue from low
    // to high).
    CommonObjectText(CommonObjectEventManager* manager, Font* font, LONG colour, WyString text, int x, int y,
                     int zOrder, int maxWidth, bool asPath);
    CommonObjectText(CommonObjectEventManager* manager, DynaText* declaration, WyString text);
    CommonObjectText(CommonObjectEventManager* manager, TextObject* text);
    // Empties and deletes the text object.
    ~CommonObjectText() override;

    void ExportObject() override;
    bool IsObjectType(int type) override;
    // The text's active object's next position, else the left and top of
    // its area; (0, 0) without text object.
    tagPOINT32 GetPos() override;
    using CommonObject::SetPos;
    void SetPos(int x, int y) override;
    // The area's width.
    int GetWidth() override;
    // The unscaled height of the picture the text's active object shows,
    // else the area's height; 0 without text, active object or sequence.
    int GetHeight() override;
    void SetTransformMatrix(TransformMatrix* matrix) override;
    void SetClipRect(ActiveObject* clip) override;
    void SetClipRect(CRect2* clip) override;
    int AddZOrder(int delta) override;
    void SetZOrder(int zOrder) override;
    int GetZOrder() override;
    void KillObject() override;

    // Stores the text and shows it, shortened to maxWidth pixels with the
    // declaration's font when maxWidth is not -1 and there is a declaration.
    // True when it was shortened; false without text object.
    virtual bool SetText(WyString text, int maxWidth, bool asPath);

    // A one-colour picture seen through the letters.
    void SetColor(int red, int green, int blue, int mask);
    // The text last given, unshortened.
    WyString GetTextContent() const { return m_Text; }
    TextObject* GetTextObject() const { return m_pTextObject; }

private:
    // Creates the text object from the declaration and shows the text.
    void StartDeclaration(DynaText* declaration, const WyString& text, int maxWidth, bool asPath);
    void ShowText(const WyString& text, int maxWidth, bool asPath);

    WyString m_Text;
    WyString m_DeclarationName;
    TextObject* m_pTextObject = nullptr;
    DynaText* m_pDeclaration = nullptr;
    Font* m_pFont = nullptr;
};

// A text widget that measures 0 x 0, so layouts and bounds pass it by.
class CommonObjectZeroSizeText : public CommonObjectText {
public:
    using CommonObjectText::CommonObjectText;
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
};
