#pragma once
// A motion description that follows the page's mouse and shows the mouse
// position in a picture of its own: a formatted text that a display object
// renders whenever the mouse has moved.  Unless given another, the display
// writes "x,y" in 8-point Arial.  The path is not archived on its own: it
// keeps MouseIPath's class and archive form (its own offset is not stored).
#include <memory>

#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/runtime/paths/MouseIPaths.h"

class FormattedTextApplication;
class FormattedTextPicture;

class MousePathWithPosDispl : public MouseIPath {
public:
    // Renders a mouse position into the display picture.  It must not make
    // the path's object ask its path again.
    class PosDisplay {
    public:
        virtual ~PosDisplay() = default;
        virtual void Render(FormattedTextPicture* picture, CPoint32 mouse) = 0;
    };

    // The display made when none is given: the text "%d,%d" of the mouse
    // coordinates in 8-point "Arial", language 1033, black, in a
    // left-aligned paragraph format of its own.
    class DefaultPosDisplay : public PosDisplay {
    public:
        DefaultPosDisplay();
        void Render(FormattedTextPicture* picture, CPoint32 mouse) override;

    private:
        FormattedText::Absatz m_Format;
    };

    // The object stands at the mouse plus the offset.  The path takes the
    // display over; null makes the default one.
    MousePathWithPosDispl(short offsetX, short offsetY, PosDisplay* display = nullptr);
    ~MousePathWithPosDispl() override;

    // The mouse position plus the offset; when the mouse is elsewhere than
    // at the last call, the display renders the new position first.
    CPoint32 PositionAt(ActIPath* ap, DWORD time) override;
    // Also forgets the last position ((0, 0)).
    void Init(ActIPath* ap, ActiveObject* object) override;

    // The picture that shows the position; the path owns it.
    FormattedTextPicture* GetPicture() const { return m_pPicture.get(); }
    CPoint32 GetLastMousePos() const { return m_LastMousePos; }

protected:
    short m_nPosOffsetX;
    short m_nPosOffsetY;
    CPoint32 m_LastMousePos;
    // Destroyed in reverse: the picture before the application its text
    // belongs to.
    std::unique_ptr<PosDisplay> m_pDisplay;
    std::unique_ptr<FormattedTextApplication> m_pApplication;
    std::unique_ptr<FormattedTextPicture> m_pPicture;
};
