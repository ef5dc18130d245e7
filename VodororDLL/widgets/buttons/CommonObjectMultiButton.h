#pragma once
// A button widget whose three state pictures are composed from two end
// pieces and a tiled middle piece, stretched to any width (horizontal) or
// height (vertical).  Along x the first end piece lies at x 0; along y the
// last end piece lies at y 0.  It may be dragged inside a range: the drag
// moves a translation matrix, through which SetPos places the widget unless
// its position is fixed.
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"

class PDibPicture;
class Picture;
class TransformMatrix;

class CommonObjectMultiButton : public CommonObjectButton {
public:
    // The page button of that name gets the three state pictures: picture 0
    // is built from the first name triple, picture 1 from the third, picture
    // 2 from the second; each triple is (first end, middle, last end).  The
    // pictures stay empty until the first SetWidth or SetHeight.
    CommonObjectMultiButton(CommonObjectEventManager* manager, bool horizontal, WyString buttonName, LONG notifyId,
                            const char* first1, const char* middle1, const char* last1, const char* first2,
                            const char* middle2, const char* last2, const char* first3, const char* middle3,
                            const char* last3, bool fixedPosition, bool dragable);
    ~CommonObjectMultiButton() override;

    using CommonObjectButton::SetPos;
    // Unless the position is fixed, (x, y) goes through the drag matrix first.
    void SetPos(int x, int y) override;
    // Rebuild the state pictures: SetWidth for a horizontal button only,
    // SetHeight for a vertical one only.
    void SetWidth(int width) override;
    void SetHeight(int height) override;

    // The middle pattern's phase: it is shifted toward the origin by that
    // many pixels, so that adjacent buttons continue one pattern.
    void SetTileOffset(int offset) { m_nTileOffset = offset; }
    // 0: no limit.
    void SetMaxSize(int width, int height) {
        m_nMaxWidth = width;
        m_nMaxHeight = height;
    }
    // Stores the range and moves the drag offset to (x, y), clamped into it
    // (lower bound first, then upper bound).
    void SetDragInfo(int minX, int minY, int maxX, int maxY, int x, int y);
    // The range and the drag offset (the matrix's image of (0, 0)).
    void GetDragInfo(int* minX, int* minY, int* maxX, int* maxY, int* x, int* y);

    // State picture 0, 1 or 2 (null for another index).
    PDibPicture* GetStatePicture(int index) const;

private:
    static constexpr int kStates = 3;
    void Stretch(int length);
    // Builds one state picture at `length`; false when its middle piece is
    // missing (the later pictures are then left as they are).
    bool Build(int state, int length);
    Picture* Piece(const char* name);
    TransformMatrix* DragMatrix();

    bool m_bHorizontal = true;
    bool m_bFixedPosition = false;
    char* m_pNames[kStates * 3] = {};
    PDibPicture* m_pStates[kStates] = {};
    int m_nTileOffset = 0;
    int m_nMaxWidth = 0;
    int m_nMaxHeight = 0;
};
