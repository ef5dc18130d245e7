#pragma once
// A text drawn with a picture font on a drawing screen.  The rich text grows
// the class; the members here are those the screens call (screens family),
// and the constructor with which a text enters its screen.
class ActiveObject;
class CRect2;
class Font;
class Picture;
class TextField;
class LiveScreen;
class Page;
class TransformMatrix;

namespace TextObjectNS {
// How the text lies against its position; the rich text gives the values.
enum Alignment : int;
}  // namespace TextObjectNS

class TextObject {
public:
    // Enters the text into the screen's text list (LiveScreen::AddObject).
    TextObject(Font* font, const char* text, int x, int y, TextObjectNS::Alignment alignment, Page* page,
               LiveScreen* screen, short zOrder, TransformMatrix* matrix);
    // Leaves the screen it still knows (LiveScreen::RemoveObject, not
    // deleting).
    virtual ~TextObject();
    TextObject(const TextObject&) = delete;
    TextObject& operator=(const TextObject&) = delete;

    // This object when the point hits the text, else null.
    TextObject* IsTextAt(int x, int y);
    // Leaves the screen and deletes the object.
    void Kill();
    // The screen the text is on; the screen clears it when it lets the text
    // go, so that the text no longer reaches the screen.
    void SetLiveScreen(LiveScreen* screen);

    // Page texts: the members they call (page objects family).  The text
    // field it lies in, its format, and its text at a position.
    void SetTextField(TextField* field);
    void SetFormat(const char* format);
    void SetText(const char* text, int x, int y, TextObjectNS::Alignment alignment);

    // Script texts: the members they call (texts family).  Multi-line limits
    // (0: not set), the picture seen through the letters (deleted with the
    // text when owned), the rotation in degrees, and the active object that
    // shows the text (null until a text is shown, or once the runtime has
    // killed it).
    void SetMultilineParms(short maxWidth, short maxLines, short lineSpacing);
    void SetForegroundPicture(Picture* picture, bool owned);
    void SetDirection(int degrees);
    ActiveObject* GetActiveObject() const;

    // Bubbles: the members they call (bubbles family).  A new text at the
    // stored position and alignment (null: none shown); a new text drawn
    // moved by the offset, the stored position staying as it is.
    void SetTextOnly(const char* text);
    void SetTextWithOffset(const char* text, int dx, int dy);

    // Text widgets: the members they call (widgets family).  The area the
    // text covers (y upwards: top above bottom), a move of its position,
    // its z-order, matrix and clipping (a rectangle, or another object's
    // area; null for none).
    CRect2 GetArea();
    void MoveTo(int x, int y);
    short GetZOrder() const;
    void ChangeZOrder(short zOrder);
    void SetTransformMatrix(TransformMatrix* matrix);
    void SetClipRect(CRect2* clip);
    void SetClipRect(ActiveObject* clip);
};
