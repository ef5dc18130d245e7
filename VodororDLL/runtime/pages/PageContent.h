#pragma once
// A page's content service (Page::m_content): the page's named objects (of
// a declaration, a picture or frame-control name, or a tiled picture that
// may follow the page's size), with their kill sequences and owned
// pictures; its texts, formatted texts and text values; its transform
// matrices, made by name from the page script's groups; and the pictures
// deleted with the page.  Objects and texts belong to their screens; the
// service owns the formatted texts, the owned pictures, the pictures to
// delete and the matrices, and lets them go when the page ends.  Page
// thread only.
#include "Platform/mfc/String.h"
#include "VodororDLL/runtime/pages/PageContentState.h"

class DynaSeq;
class Font;
class LocString;
class Page;
class TextField;
namespace TextObjectNS {
enum Alignment : int;
}  // namespace TextObjectNS

class PageContent : public PageContentState {
public:
    explicit PageContent(Page* page) : m_pPage(page) {}
    PageContent(const PageContent&) = delete;
    PageContent& operator=(const PageContent&) = delete;

    // ---- Objects ----

    // The declared object of that name activated on the page, else an
    // object of the picture of that name.
    ActiveObject* Object(const char* name);
    // An object of a picture or frame-control name, or of a tiled picture
    // (width or height 0: the page's screen's, following the page's size),
    // entered by name with the page's kill callback; null, with nothing
    // entered, when it cannot be made.
    ActiveObject* AddObject(const char* name, const char* picture, long x, long y, DynaSeq* killSeq, short zOrder,
                            int tiled, long width, long height, const char* matrixName);
    ActiveObject* FindObject(const char* name) const;
    // Forgets the name; the object plays its declared dying picture, or is
    // killed at once.  An unknown name does nothing.
    void RemoveObject(const char* name);
    void MoveObjectTo(const char* name, int x, int y);
    TiledPicture* TiledPictureOf(const char* name) const;
    // An object made by AddObject died (reported a turn later): its own
    // name entry goes, its kill sequence runs on the page, its owned
    // picture is deleted.
    void ObjectKilled(ActiveObject* object, bool inMap);
    // Stretches the tiled pictures that follow the page's width or height
    // (-1: that side does not change).
    void StretchTiledPictures(int width, int height);
    // The picture is removed from the project and deleted with the page.
    void DeleteWithPage(Picture* picture);

    // ---- Texts ----

    // Gives the declared text (or formatted text) of that name a new text;
    // a trace line when the page script declares neither.
    void Text(const char* name, const char* text);
    // The same with the localised string rendered for the page; a null
    // string gives the name itself.
    void Text(const char* name, LocString* text);
    // The project's localised string of that id rendered for the page; ""
    // when the project has none.
    CString Localize(const char* id);
    // The page's text value of that name; "" or null removes the name.
    void SetTextValue(const char* name, const char* text);
    // A formatted text's own text, else the text value; "" for neither.
    CString GetText(const char* name);
    // The stored text value of that name, valid until it changes; null when
    // the page has none.
    const CString* FindTextValue(const char* name) const;
    TextObject* AddText(const char* name, Font* font, TextField* field, long x, long y,
                        TextObjectNS::Alignment alignment, const char* text, short zOrder, const char* matrixName,
                        const char* format);
    TextObject* FindText(const char* name) const;
    // The page owns the picture; one it had under the name goes.
    void AddFormattedText(const char* name, FormattedTextPicture* picture);
    FormattedTextPicture* FindFormattedText(const char* name) const;

    // ---- Transform matrices ----

    // The page's matrix of that name, made once from the group declaration
    // with its changed and drag-changed bindings; null for neither.
    TransformMatrix* Matrix(const char* name);
    void AddMatrix(TransformMatrix* matrix);
    // The translation of the matrix of that name (outputs left alone
    // without one); setting it marks the matrix changed.
    void GetGroupPosition(const char* name, int* x, int* y);
    void SetGroupPosition(const char* name, int x, int y);

    // ---- The page's end ----

    // Deletes the pictures the objects own.
    void DeleteOwnedPictures();
    // Kills every matrix; an anchor that referred to one becomes null.
    void KillMatrices(TransformMatrix* (&anchors)[9]);
    // Deletes the pictures to delete (out of the project first), the
    // formatted texts and forgets the texts.
    void Release();

private:
    // The first matrix, in order of creation, for which the test answers
    // non-zero given the text; null if none.
    TransformMatrix* Search(int (TransformMatrix::*test)(const char*) const, const char* text) const;
    // Deletes a formatted-text picture the page let go; an object that still
    // shows it shows nothing from then on.
    static void ReleaseFormattedText(FormattedTextPicture* picture);
    // The kill callback of the named texts: the text's entry goes.
    static void TextKilled(void* content, TextObject* text);

    Page* m_pPage;
};
