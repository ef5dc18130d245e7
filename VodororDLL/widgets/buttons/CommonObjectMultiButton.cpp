/*
 * Composes the pictures of a page button from named pieces. The constructor copies the nine names
 * and hands the button three empty pictures; SetWidth or SetHeight then runs Stretch, which has
 * Build look up the pieces and redraw each picture in place, so the button's pointers stay valid.
 * Dragging goes through the matrix in the button's drag data: SetDragInfo sets it, GetDragInfo
 * reads it and SetPos applies it. Without a page or button the names and pictures stay null and
 * Stretch does nothing.
 */
#include "VodororDLL/widgets/buttons/CommonObjectMultiButton.h"

#include <algorithm>
#include <cstring>

#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/widgets/base/WidgetDrawing.h"

namespace {
// Which name triple each state picture is built from.
constexpr int kTripleOf[3] = {0, 2, 1};

// A null name stays null, which Piece takes as "no piece". The copy belongs to the widget, whose
// destructor frees it with delete[].
char* CopyName(const char* name) {
    if (name == nullptr) return nullptr;
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    return copy;
}
}  // namespace

CommonObjectMultiButton::CommonObjectMultiButton(CommonObjectEventManager* manager, bool horizontal,
                                                 WyString buttonName, LONG notifyId, const char* first1,
                                                 const char* middle1, const char* last1, const char* first2,
                                                 const char* middle2, const char* last2, const char* first3,
                                                 const char* middle3, const char* last3, bool fixedPosition,
                                                 bool dragable)
    : CommonObjectButton(manager, buttonName), m_bHorizontal(horizontal), m_bFixedPosition(fixedPosition) {
    Page* page = GetCurrentPage();
    OnButton* button = GetOnButton();
    if (page != nullptr && button != nullptr) {
        const char* names[] = {first1, middle1, last1, first2, middle2, last2, first3, middle3, last3};
        for (int i = 0; i < kStates * 3; ++i) m_pNames[i] = CopyName(names[i]);
        for (PDibPicture*& state : m_pStates) state = new PDibPicture(24, 0, 0, 1, 1);
        // The slots are those of the base class's picture constructor: picture 0 is the inactive
        // one, 2 the active one and 1 the focus one. When pressed, picture 1 takes the inactive
        // place; when grayed, picture 2 does.
        button->SetPictures(OnButton::Normal, nullptr, m_pStates[0], m_pStates[2], nullptr, nullptr, m_pStates[1],
                            nullptr);
        button->SetPictures(OnButton::Pressed, nullptr, m_pStates[1], m_pStates[2], nullptr, nullptr, nullptr, nullptr);
        button->SetPictures(OnButton::Grayed, nullptr, m_pStates[2], nullptr, nullptr, nullptr, nullptr, nullptr);
        // Drag data the button already has is kept. New data starts with the range 0 to 0 until
        // SetDragInfo sets another.
        if (dragable && button->GetDragData() == nullptr) {
            auto* matrix = new TransformMatrix(0, 0);
            page->AddTransformMatrix(matrix);
            button->SetDragData(new OnButton::DragData(matrix, 0, 0, 0, 0, static_cast<int>(0x80000000u)));
        }
    }
    if (notifyId != 0) SetNotifyID(notifyId);
}

CommonObjectMultiButton::~CommonObjectMultiButton() {
    // The button shows the pictures: it goes first.
    KillObject();
    for (PDibPicture*& state : m_pStates) {
        delete state;
        state = nullptr;
    }
    for (char*& name : m_pNames) {
        delete[] name;
        name = nullptr;
    }
    SetNotifyID(0);
}

PDibPicture* CommonObjectMultiButton::GetStatePicture(int index) const {
    return index >= 0 && index < kStates ? m_pStates[index] : nullptr;
}

TransformMatrix* CommonObjectMultiButton::DragMatrix() {
    OnButton* button = GetOnButton();
    OnButton::DragData* data = button != nullptr ? button->GetDragData() : nullptr;
    return data != nullptr ? data->m_pMatrix : nullptr;
}

void CommonObjectMultiButton::SetPos(int x, int y) {
    if (!m_bFixedPosition) {
        // Apply changes x and y in place: with a drag offset of (30, 0), SetPos(100, 20) places
        // the widget at (130, 20).
        if (TransformMatrix* matrix = DragMatrix()) matrix->Apply(x, y);
    }
    CommonObjectObject::SetPos(x, y);
}

void CommonObjectMultiButton::SetDragInfo(int minX, int minY, int maxX, int maxY, int x, int y) {
    OnButton* button = GetOnButton();
    OnButton::DragData* data = button != nullptr ? button->GetDragData() : nullptr;
    if (data == nullptr) return;
    // The limits are stored as 16-bit values and so must fit a short, while the clamp below uses
    // the full ints.
    data->m_nMinX = static_cast<short>(minX);
    data->m_nMinY = static_cast<short>(minY);
    data->m_nMaxX = static_cast<short>(maxX);
    data->m_nMaxY = static_cast<short>(maxY);
    // With the range 0 to 100, x 130 becomes 100. If the bounds are reversed the upper one wins:
    // 10 to 5 gives 5.
    x = std::min(std::max(x, minX), maxX);
    y = std::min(std::max(y, minY), maxY);
    // Only the matrix changes here; SetPos is not called.
    if (data->m_pMatrix != nullptr) data->m_pMatrix->Reinit(x, y, TransformMatrix::kChanged);
}

void CommonObjectMultiButton::GetDragInfo(int* minX, int* minY, int* maxX, int* maxY, int* x, int* y) {
    OnButton* button = GetOnButton();
    const OnButton::DragData* data = button != nullptr ? button->GetDragData() : nullptr;
    // Without drag data or matrix this stays (0, 0); a translation matrix turns it into the drag
    // offset. Each output pointer may be null.
    int at[2] = {0, 0};
    if (data != nullptr && data->m_pMatrix != nullptr) data->m_pMatrix->Apply(at[0], at[1]);
    if (minX != nullptr) *minX = data != nullptr ? data->m_nMinX : 0;
    if (minY != nullptr) *minY = data != nullptr ? data->m_nMinY : 0;
    if (maxX != nullptr) *maxX = data != nullptr ? data->m_nMaxX : 0;
    if (maxY != nullptr) *maxY = data != nullptr ? data->m_nMaxY : 0;
    if (x != nullptr) *x = at[0];
    if (y != nullptr) *y = at[1];
}

void CommonObjectMultiButton::SetWidth(int width) {
    // With a maximum of 200, a width of 300 becomes 200 and 150 stays. A negative width passes
    // through and empties the pictures in Build.
    if (m_bHorizontal) Stretch(m_nMaxWidth != 0 && m_nMaxWidth < width ? m_nMaxWidth : width);
}

void CommonObjectMultiButton::SetHeight(int height) {
    if (!m_bHorizontal) Stretch(m_nMaxHeight != 0 && m_nMaxHeight < height ? m_nMaxHeight : height);
}

Picture* CommonObjectMultiButton::Piece(const char* name) {
    Page* page = GetCurrentPage();
    // A null result is allowed for an end piece, which then takes no length, but makes Build fail
    // for the middle piece.
    if (name == nullptr || *name == '\0' || page == nullptr || page->GetProject() == nullptr) return nullptr;
    return page->GetProject()->Pic(name, page->GetScreen());
}

void CommonObjectMultiButton::Stretch(int length) {
    for (int state = 0; state < kStates; ++state) {
        if (m_pStates[state] == nullptr) return;
        // States before the failing one already have the new length.
        if (!Build(state, length)) return;
    }
}

bool CommonObjectMultiButton::Build(int state, int length) {
    PDibPicture* target = m_pStates[state];
    // State 1 uses triple 2, names 6 to 8, and state 2 uses triple 1, names 3 to 5.
    char* const* names = &m_pNames[kTripleOf[state] * 3];
    Picture* first = Piece(names[0]);
    Picture* middle = Piece(names[1]);
    Picture* last = Piece(names[2]);
    // This comes before the test of the middle piece, so a picture can be emptied even when its
    // pieces are missing.
    if (length < 0) {
        target->Reinit(24, 0, 0, 1, 1, 0);
        return true;
    }
    // The middle piece is required because it alone sets the size across.
    if (middle == nullptr) return false;

    // Sizes along the stretched axis (a) and across it (b).
    const auto along = [this](const Picture* p) {
        return p == nullptr ? 0 : (m_bHorizontal ? p->GetXSize() : p->GetYSize());
    };
    const int firstLength = along(first);
    const int lastLength = along(last);
    // With ends of 8 and 6, length 50 leaves 36 for the middle. Length 10 leaves 0, and the
    // picture comes out 14 long: the ends are not shortened.
    const int middleLength = std::max(0, length - lastLength - firstLength);
    const int across = m_bHorizontal ? middle->GetYSize() : middle->GetXSize();
    const int total = firstLength + middleLength + lastLength;

    if (m_bHorizontal)
        target->Reinit(24, total, across, 1, 1, 0);
    else
        target->Reinit(24, across, total, 1, 1, 0);
    target->Clear(0, 0, 0, 255);

    // Horizontal: first, middle, last from x 0; vertical: last, middle,
    // first from y 0.
    const int lead = m_bHorizontal ? firstLength : lastLength;
    if (m_bHorizontal)
        BlitWithHotspot(target, first, 0, 0);
    else
        BlitWithHotspot(target, last, 0, 0);

    if (middleLength != 0) {
        // The tiles must start at the piece's corner, so its hot spot is zeroed for the blit. The
        // piece comes from the project, hence the restore afterwards.
        const int32_t hotX = middle->GetHotX();
        const int32_t hotY = middle->GetHotY();
        middle->SetHotspot(0, 0);
        if (m_bHorizontal) {
            // The tiled area starts m_nTileOffset early and is longer by as much, and the clip
            // hides the surplus. With lead 8, middle 36 and offset 5 it covers x 3 to 43, clipped
            // to 8 to 43, so pattern column 5 shows first. The clip's far edges are inclusive,
            // hence the -1.
            TiledPicture tiles(middle, middleLength + m_nTileOffset, across);
            tiles.Blit(target, lead - m_nTileOffset, 0, nullptr,
                       CRectWithZOrder(lead, 0, lead + middleLength - 1, across - 1, CRectWithZOrder::kLowestZOrder));
        } else {
            TiledPicture tiles(middle, across, middleLength + m_nTileOffset);
            tiles.Blit(target, 0, lead - m_nTileOffset, nullptr,
                       CRectWithZOrder(0, lead, across - 1, lead + middleLength - 1, CRectWithZOrder::kLowestZOrder));
        }
        middle->SetHotspot(hotX, hotY);
    }

    if (m_bHorizontal)
        BlitWithHotspot(target, last, lead + middleLength, 0);
    else
        BlitWithHotspot(target, first, 0, lead + middleLength);

    target->SetHotspot(0, 0);
    // The button still holds the same picture object, so its new content has to be flagged.
    target->SetChanged();
    return true;
}
