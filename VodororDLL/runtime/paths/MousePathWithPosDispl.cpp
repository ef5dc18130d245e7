// The mouse path that shows the mouse position.
#include "VodororDLL/runtime/paths/MousePathWithPosDispl.h"

#include <cstdint>

#include "Platform/mfc/String.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"

namespace {

// Places an object at the mouse plus an offset and shows the mouse coordinates as text in a
// picture. PositionAt compares the mouse with the last position seen and has the display render
// only when it changed, while the object's coordinates are set on every call. Init resets that
// remembered position to (0, 0).
constexpr int kPositionFontSize = 8;
constexpr FormattedText::Language kEnglishUnitedStates = 1033;

}  // namespace

// ---- DefaultPosDisplay ---------------------------------------------------------

MousePathWithPosDispl::DefaultPosDisplay::DefaultPosDisplay()
    : m_Format(FormattedText::Left, FormattedText::Absatz::NoNumbering) {}

// Shows the mouse position as passed in, without the object's offset: a mouse at (120, 45) gives
// "120,45".
void MousePathWithPosDispl::DefaultPosDisplay::Render(FormattedTextPicture* picture, CPoint32 mouse) {
    CString text;
    text.Format("%d,%d", static_cast<int>(mouse.x), static_cast<int>(mouse.y));
    const FormattedText::Font font(kPositionFontSize, "Arial", 0, false, false, false, false, nullptr, "", "",
                                   kEnglishUnitedStates, false, false, 0);
    picture->SetText(text, font, &m_Format);
}

// ---- MousePathWithPosDispl -------------------------------------------------------

MousePathWithPosDispl::MousePathWithPosDispl(short offsetX, short offsetY, PosDisplay* display)
    : MouseIPath(0, 0),
      m_nPosOffsetX(offsetX),
      m_nPosOffsetY(offsetY),
      m_pDisplay(display ? display : new DefaultPosDisplay),
      m_pApplication(std::make_unique<FormattedTextApplication>()),
      m_pPicture(std::make_unique<FormattedTextPicture>(m_pApplication.get())) {}

// Defined here, where the included headers make the application and picture types complete for
// deletion.
MousePathWithPosDispl::~MousePathWithPosDispl() = default;

void MousePathWithPosDispl::Init(ActIPath* ap, ActiveObject* object) {
    MouseIPath::Init(ap, object);
    m_LastMousePos = CPoint32(0, 0);
}

CPoint32 MousePathWithPosDispl::PositionAt(ActIPath* ap, DWORD) {
    const CPoint32 mouse = MouseOf(ap);
    if (mouse != m_LastMousePos) {
        // Remembered before the display runs: a display that made the object
        // ask again would then find nothing new to render, not recurse.
        m_LastMousePos = mouse;
        m_pDisplay->Render(m_pPicture.get(), mouse);
    }
    // Uses this class's own offset; the base was given (0, 0) and its offset is not read here, so
    // SetOffset does not shift this path. The sum is formed in 64 bits so it cannot overflow
    // before the cast.
    ap->m_nX = static_cast<int>(static_cast<int64_t>(mouse.x) + m_nPosOffsetX);
    ap->m_nY = static_cast<int>(static_cast<int64_t>(mouse.y) + m_nPosOffsetY);
    return CPoint32(ap->m_nX, ap->m_nY);
}
