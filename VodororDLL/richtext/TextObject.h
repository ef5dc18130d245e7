#pragma once
// A piece of plain text on a page's drawing screen, drawn in a picture font.
// The text is measured, its glyphs are rendered into a picture of its own,
// and that picture is shown through an active object, so the text takes part
// in z-order, clipping, transform matrices and redrawing like any sprite.
// The text can be shaped by an output mask, rotated, filled with a
// foreground picture seen through its letters, and shown with the runs of a
// text field: a run between the bytes 1 and 2 takes the width of the
// field's picture for it, and the picture is drawn there with the run's
// letters on it.
//
// With a line spacing, a newline starts a new line that many pixels lower,
// and every line is aligned on its own against the anchor x.
//
// Coordinates are the screen's: x to the right, y upwards.  A quarter-pixel
// font draws every glyph at the sub-pixel phase the pen has reached.
#include <map>
#include <utility>
#include <vector>

#include "Platform/mfc/String.h"

class ActiveObject;
class CRect2;
class Font;
class LiveScreen;
class ObjectPicture;
class Page;
class PDibPicture;
class PicRotate;
class Picture;
class TextField;
class TransformMatrix;

namespace TextObjectNS {
// How the text lies against its anchor.
enum Alignment : int { Left = 0, Centre = 1, Right = 2 };
}  // namespace TextObjectNS

class TextObject {
public:
    // Called as the text object is destroyed, before anything of it goes.
    using KillCallbackFn = void (*)(void* data, TextObject* text);

    // One rotator for every text object, for the whole run.
    static PicRotate sm_Rotate;

    // Enters the screen's text list (LiveScreen::AddObject).  With a text,
    // shows it at once (SetText).
    TextObject(Font* font, const char* text, int x, int y, TextObjectNS::Alignment alignment, Page* page,
               LiveScreen* screen, short zOrder, TransformMatrix* matrix);
    // Tells its kill callbacks, kills the active object, leaves the screen it
    // still knows and deletes its pictures (the foreground picture when it
    // owns it).
    ~TextObject();
    TextObject(const TextObject&) = delete;
    TextObject& operator=(const TextObject&) = delete;

    // Leaves the screen and deletes the object.
    void Kill();
    // Whoever keeps the text (a page that finds it by name) registers to be
    // told when the text dies, however it dies: by its screen's sweep, by
    // Kill or by delete.  A pair registered twice is called twice.
    void SetKillCallback(KillCallbackFn fn, void* data);
    // Forgets one registration of the pair (none: nothing).
    void ClearKillCallback(KillCallbackFn fn, void* data);
    // The screen the text is on; the screen clears it when it lets the text
    // go, so that the text no longer reaches the screen.
    void SetLiveScreen(LiveScreen* screen) { m_pScreen = screen; }

    // Renders the text at the anchor (x, y).  A null text keeps what is
    // shown; "" shows nothing (a 1 x 1 picture).
    void SetText(const char* text, int x, int y, TextObjectNS::Alignment alignment);
    // The same at the stored anchor and alignment.
    void SetTextOnly(const char* text);
    // Renders at the anchor moved by (dx, dy); the stored anchor stays.
    void SetTextWithOffset(const char* text, int dx, int dy);
    // Moves the shown text so that the anchor becomes (x, y); for centred and
    // right-aligned texts the picture moves by the change minus the
    // alignment offset.  The flag goes to ActiveObject::MoveTo.
    void MoveTo(int x, int y, int flag = 0);

    // Settings that take effect at the next SetText.
    void SetTextField(TextField* field) { m_pTextField = field; }
    void SetFormat(const char* format) { m_Format = format != nullptr ? format : ""; }
    const char* GetFormat() const { return m_Format; }
    // Multi-line limits (0: not set); a non-zero line spacing makes a
    // newline start a new line that many pixels lower, aligned on its own.
    void SetMultilineParms(short maxWidth, short maxLines, short lineSpacing);
    // The picture seen through the letters; deleted with the text when
    // owned.
    void SetForegroundPicture(Picture* picture, bool owned);

    // Rotation in degrees (0: none).  With a picture shown, the text turns at
    // once; otherwise from the next SetText.
    void SetDirection(int degrees);
    // The low 16 bits are the z-order.
    void SetZOrder(int zOrder);
    void ChangeZOrder(short zOrder) { SetZOrder(zOrder); }
    short GetZOrder() const { return m_sZOrder; }
    void SetTransformMatrix(TransformMatrix* matrix);
    // Forwarded to the active object when there is one; not kept.
    void SetClipRect(ActiveObject* clip);
    void SetClipRect(CRect2* clip);

    void Redraw();
    // Redraws, then answers the text picture (null before the first text).
    PDibPicture* GetPicture();
    // The active object showing the text: null until a text is shown, or
    // once the runtime has killed it.
    ActiveObject* GetActiveObject() const { return m_pActiveObject; }
    // The page, matrix and alignment the text was made with.
    Page* GetPage() const { return m_pPage; }
    TransformMatrix* GetTransformMatrix() const { return m_pTransformMatrix; }
    TextObjectNS::Alignment GetAlignment() const { return m_Alignment; }

    // This object when the point lies on the shown text's pixels, else null.
    TextObject* IsTextAt(int x, int y);
    // The box of the drawn glyphs.  With no glyph drawn upright, the
    // vertical extent of the font's blank at the anchor when it has one.
    void GetArea(int* minX, int* maxX, int* minY, int* maxY);
    // The same as a rectangle (left, top = maximum y, right, bottom); an
    // empty extent lies at the anchor.
    CRect2 GetArea();

    // Whether the font has a glyph for the character.
    bool IsAvailable(char c);
    // The text picture's width (0 without a picture).
    int GetLength();
    // The character's advance in whole pixels (quarter pixels rounded up).
    int GetLength(char c);
    // The text's width in pixels, with the text field's runs when one is set.
    int GetLength(const char* text);

private:
    // The pen of a line of glyphs: where the next glyph goes and the quarter
    // pixels it carries.
    struct Pen {
        int x;
        int y;
        int phase;
    };
    // One line of the shown text: its bytes, where its pen starts and its
    // baseline.
    struct Line {
        const char* begin;
        const char* end;
        int startX;
        int y;
    };

    // The lines of the text from the anchor (x, y) down, each aligned on its
    // own against x; with no line spacing the text is one line.
    std::vector<Line> Lines(const char* text, int x, int y, TextObjectNS::Alignment alignment);
    // Walks the glyphs from the pen; `visit`(picture, pen, advance) sees
    // every picture drawn at its pen.  Answers the pen after the last one.
    template <class Visit>
    Pen WalkGlyphs(const char* begin, const char* end, Pen pen, Visit&& visit) const;
    // The same for a line, with the text field's runs when one is set.
    template <class Visit>
    Pen WalkLine(const Line& line, Pen pen, Visit&& visit) const;
    // A closed run: its picture with its letters on it, or its letters
    // alone when no field holds its width.
    template <class Visit>
    Pen WalkRun(const char* begin, const char* end, Pen pen, Visit&& visit) const;
    // The advances of the bytes in the font's units (0 for a byte without
    // glyph).
    int Advances(const char* begin, const char* end) const;
    // The text field's picture for a run of that sum of advances, or null.
    ObjectPicture* RunPicture(int sum) const;

    int GetLength2(const char* text);
    // The width of a text with text-field runs, in the font's units, then
    // in pixels.
    int GetLengthWithTextField(const char* text);
    CString FormatOutputToMask(CString text);

    bool IsSubPixel() const;
    // The glyph of (character, phase), or null.
    Picture* Letter(char c, int phase) const;
    bool BoundsEmptyX() const;
    bool BoundsEmptyY() const;
    // Rotates the text picture into the rotated one, trims and marks it.
    void Rotate();
    void ShowPicture();
    void DropActiveObject();
    static void ActiveObjectKilled(void* data, ActiveObject* dying, bool inMap,
                                   std::map<CString, ActiveObject*>::iterator entry);

    Font* m_pFont;
    LiveScreen* m_pScreen;
    TextField* m_pTextField = nullptr;
    Page* m_pPage;
    int m_nX;
    int m_nY;
    int m_nAlignOffset = 0;
    TextObjectNS::Alignment m_Alignment;
    short m_sZOrder;
    short m_sMaxWidth = 0;
    short m_sMaxLines = 0;
    short m_sLineSpacing = 0;
    TransformMatrix* m_pTransformMatrix;
    int m_nMinX;
    int m_nMaxX;
    int m_nMinY;
    int m_nMaxY;
    CString m_Format;
    PDibPicture* m_pTextPicture = nullptr;
    PDibPicture* m_pRotatedPicture = nullptr;
    ActiveObject* m_pActiveObject = nullptr;
    Picture* m_pForeground = nullptr;
    bool m_bOwnsForeground = false;
    int m_nDirection = 0;
    std::vector<std::pair<KillCallbackFn, void*>> m_KillCallbacks;
};
