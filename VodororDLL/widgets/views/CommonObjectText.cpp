/*
 * Puts one page text under the widget interface. Two constructors go through StartDeclaration, one
 * builds the text object from a font, one takes a finished one; where text is passed in, it ends
 * in ShowText. From then on m_pTextObject is the state the methods share: while it is null the
 * widget is empty, and the methods reach it only after a null check. KillObject and ExportObject
 * both clear it, the first deleting the text object, the second letting it live on.
 */
#include "VodororDLL/widgets/views/CommonObjectText.h"

#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/text/DynaText.h"

CommonObjectText::CommonObjectText(CommonObjectEventManager* manager) : CommonObject(manager) {}

// The text is stored before the page is looked at, so GetTextContent answers it even when the
// page, its script or the declaration is not found and the widget stays empty.
CommonObjectText::CommonObjectText(CommonObjectEventManager* manager, WyString declarationName, WyString text,
                                   int maxWidth, bool asPath)
    : CommonObject(manager), m_Text(text), m_DeclarationName(declarationName) {
    Page* page = GetCurrentPage();
    if (page == nullptr || page->GetDynaPage() == nullptr) return;
    // A name the script doesn't know gives null here, and then no text object is made.
    DynaText* declaration = page->GetDynaPage()->SearchText(declarationName);
    if (declaration != nullptr) StartDeclaration(declaration, text, maxWidth, asPath);
}

CommonObjectText::CommonObjectText(CommonObjectEventManager* manager, Font* font, LONG colour, WyString text, int x,
                                   int y, int zOrder, int maxWidth, bool asPath)
    : CommonObject(manager), m_Text(text), m_pFont(font) {
    Page* page = GetCurrentPage();
    if (page == nullptr) return;
    // Without name the page keeps no entry: the text object is the widget's.
    m_pTextObject = page->AddText(nullptr, nullptr, font, nullptr, x, y, static_cast<TextObjectNS::Alignment>(0),
                                  nullptr, static_cast<short>(zOrder), nullptr, nullptr);
    // Worked example: 0x804020FF has the lowest byte 0xFF, so the letters get red 0x20, green 0x40
    // and blue 0x80. With 0x80402000 the lowest byte is zero and no foreground picture is set.
    const auto word = static_cast<uint32_t>(colour);
    if ((word & 0xFF) != 0)
        m_pTextObject->SetForegroundPicture(new UniPicture(kColorPictureSize, kColorPictureSize, (word >> 8) & 0xFF,
                                                           (word >> 16) & 0xFF, (word >> 24) & 0xFF, 0),
                                            true);
    ShowText(text, maxWidth, asPath);
}

CommonObjectText::CommonObjectText(CommonObjectEventManager* manager, DynaText* declaration, WyString text)
    : CommonObject(manager), m_Text(text) {
    if (declaration == nullptr || GetCurrentPage() == nullptr) return;
    // The name is copied from the declaration, so m_DeclarationName is filled as in the
    // constructor that searches by name.
    m_DeclarationName = declaration->GetTextName();
    StartDeclaration(declaration, text, -1, false);
}

// The widget takes over the given text object: the destructor deletes it unless ExportObject was
// called before. m_Text stays empty, as the object's present text is not read.
CommonObjectText::CommonObjectText(CommonObjectEventManager* manager, TextObject* text)
    : CommonObject(manager), m_pTextObject(text) {}

// The call is qualified because in a destructor no override of a derived class can run any more; a
// derived class with its own clean-up has to do it in its own destructor.
CommonObjectText::~CommonObjectText() { CommonObjectText::KillObject(); }

// Both callers have checked the page and the declaration for null, and this method relies on it.
// The declaration is kept in m_pDeclaration because SetText later needs its font for shortening.
void CommonObjectText::StartDeclaration(DynaText* declaration, const WyString& text, int maxWidth, bool asPath) {
    Page* page = GetCurrentPage();
    m_pDeclaration = declaration;
    // Without name the page keeps no entry: the text object is the widget's.
    m_pTextObject = page->AddText(declaration, nullptr, declaration->GetFont(), declaration->GetTextfield(),
                                  declaration->GetX(), declaration->GetY(), declaration->GetAlignment(), nullptr,
                                  declaration->GetZOrder(), nullptr, nullptr);
    m_pTextObject->SetMultilineParms(declaration->GetMaxwidth(), declaration->GetMaxlines(),
                                     declaration->GetLinespacing());
    unsigned char red = 0, green = 0, blue = 0;
    // GetColor answers whether the declaration has a colour of its own; without one no foreground
    // picture is set and the three zeros are not used.
    if (declaration->GetColor(red, green, blue))
        m_pTextObject->SetForegroundPicture(new UniPicture(kColorPictureSize, kColorPictureSize, red, green, blue, 0),
                                            true);
    m_pTextObject->SetDirection(declaration->GetRotate());
    // The text comes last, when line limits, colour and direction are already set.
    ShowText(text, maxWidth, asPath);
}

// Runs only from constructors, where m_Text already holds the text and m_pTextObject exists. Since
// the object is still under construction, the SetText called here is this class's, not an
// override.
void CommonObjectText::ShowText(const WyString& text, int maxWidth, bool asPath) {
    if (maxWidth == -1)
        m_pTextObject->SetTextOnly(text);
    else
        SetText(text, maxWidth, asPath);
}

bool CommonObjectText::SetText(WyString text, int maxWidth, bool asPath) {
    if (m_pTextObject == nullptr) return false;
    m_Text = text;
    // Shortening works on this copy, so m_Text keeps the whole text and a later call can start
    // again from it with another width.
    WyString shown = text;
    bool shortened = false;
    if (maxWidth != -1 && m_pDeclaration != nullptr && m_pDeclaration->GetFont() != nullptr) {
        const Font* font = m_pDeclaration->GetFont();
        shortened =
            asPath ? font->ShortenWithEllipsisAsPath(shown, maxWidth) : font->ShortenWithEllipsis(shown, maxWidth);
    }
    m_pTextObject->SetTextOnly(shown);
    return shortened;
}

void CommonObjectText::SetColor(int red, int green, int blue, int mask) {
    if (m_pTextObject != nullptr)
        m_pTextObject->SetForegroundPicture(
            new UniPicture(kColorPictureSize, kColorPictureSize, red, green, blue, mask), true);
}

void CommonObjectText::KillObject() {
    TextObject* text = m_pTextObject;
    if (text == nullptr) return;
    // The member is cleared before the deletion, so a second call, or the destructor after an
    // explicit KillObject, finds null and deletes nothing twice.
    m_pTextObject = nullptr;
    text->SetTextOnly("");
    delete text;
}

// The text object is not deleted here and the widget forgets it, so a caller who wants it must
// fetch it with GetTextObject first and then owns it.
void CommonObjectText::ExportObject() { m_pTextObject = nullptr; }

// After KillObject or ExportObject the answer changes from kText to kEmpty.
bool CommonObjectText::IsObjectType(int type) {
    if (m_pTextObject == nullptr) return type == kEmpty;
    return type == kText;
}

tagPOINT32 CommonObjectText::GetPos() {
    if (m_pTextObject == nullptr) return {0, 0};
    if (ActiveObject* object = m_pTextObject->GetActiveObject()) {
        const CPoint32 next = object->GetNextPosition(0);
        return {next.x, next.y};
    }
    const CRect2 area = m_pTextObject->GetArea();
    return {area.left, area.top};
}

void CommonObjectText::SetPos(int x, int y) {
    if (m_pTextObject == nullptr) return;
    m_pTextObject->MoveTo(x, y);
    const tagPOINT32 read = GetPos();
    // What GetPos reads back can differ from what MoveTo was given, so the difference is added
    // once to the target. Asked for x = 100 and reading 97, it moves to 2 * 100 - 97 = 103, which
    // reads as 100 if the offset stays the same.
    if (read.x != x || read.y != y) m_pTextObject->MoveTo(2 * x - read.x, 2 * y - read.y);
}

int CommonObjectText::GetWidth() {
    if (m_pTextObject == nullptr) return 0;
    const CRect2 area = m_pTextObject->GetArea();
    return area.right - area.left;
}

int CommonObjectText::GetHeight() {
    if (m_pTextObject == nullptr) return 0;
    ActiveObject* object = m_pTextObject->GetActiveObject();
    if (object == nullptr) return 0;
    // The picture on show is asked first; only without one is the sequence asked for its picture
    // at the present time, and the area is the last resort.
    if (const Picture* current = object->GetCurrentPic()) return current->GetOrigYSize();
    Sequence* sequence = object->GetSequence();
    if (sequence == nullptr) return 0;
    if (const Picture* shown = sequence->PicAt(animTimeGetTime(), 0)) return shown->GetOrigYSize();
    // The area's height (y upwards: its top lies above its bottom).
    const CRect2 area = m_pTextObject->GetArea();
    return area.top - area.bottom;
}

void CommonObjectText::SetTransformMatrix(TransformMatrix* matrix) {
    if (m_pTextObject != nullptr) m_pTextObject->SetTransformMatrix(matrix);
}

void CommonObjectText::SetClipRect(ActiveObject* clip) {
    if (m_pTextObject != nullptr) m_pTextObject->SetClipRect(clip);
}

void CommonObjectText::SetClipRect(CRect2* clip) {
    if (m_pTextObject != nullptr) m_pTextObject->SetClipRect(clip);
}

int CommonObjectText::AddZOrder(int delta) {
    if (m_pTextObject == nullptr) return kNoZOrder;
    // The sum is cut to a short, and that cut value is both set and returned, so the caller learns
    // the order really used.
    const auto z = static_cast<short>(m_pTextObject->GetZOrder() + delta);
    m_pTextObject->ChangeZOrder(z);
    return z;
}

void CommonObjectText::SetZOrder(int zOrder) {
    if (m_pTextObject != nullptr) m_pTextObject->ChangeZOrder(static_cast<short>(zOrder));
}

int CommonObjectText::GetZOrder() { return m_pTextObject != nullptr ? m_pTextObject->GetZOrder() : kNoZOrder; }
