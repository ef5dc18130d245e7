/*
 * Sizes, places and reports the draggable thumb of a scroll bar. Scroll information comes in as
 * messages and ends in PlaceThumb, which rebuilds the picture from its pieces, sets the drag range
 * and moves the drag matrix; a drag runs the other way, from OnPosChanged to position messages for
 * the two notify ids. Both directions share the drag data and the last reported offset. A rail's
 * request goes to PageToward, which only sends messages and leaves the thumb where it is. The
 * track's length is not stored but worked out as thumb plus drag range, so code that changes one
 * must adjust the other.
 */
#include "VodororDLL/widgets/scroll/CommonObjectScroller.h"

#include <algorithm>

#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/base/WidgetDrawing.h"

CommonObjectScroller::CommonObjectScroller(CommonObjectEventManager* manager, bool horizontal, bool vertical)
    : CommonObjectButton(manager), m_bHorizontal(horizontal), m_bVertical(vertical) {}

CommonObjectScroller::CommonObjectScroller(CommonObjectEventManager* manager, bool horizontal, bool vertical,
                                           WyString buttonName, LONG notifyID, const char* firstPiece,
                                           const char* middlePiece, const char* lastPiece, LONG notifyID2)
    : CommonObjectButton(manager, buttonName),
      m_bHorizontal(horizontal),
      m_bVertical(vertical),
      m_FirstName(firstPiece != nullptr ? firstPiece : ""),
      m_MiddleName(middlePiece != nullptr ? middlePiece : ""),
      m_LastName(lastPiece != nullptr ? lastPiece : "") {
    // The picture has to exist before the first build: BuildThumb gives up when m_pThumb is null.
    m_pThumb = new PDibPicture(24, 0, 0, 1, 1);
    // A thumb that moves along both axes is built along y.
    if (m_bVertical)
        SetScrollerHeight(0);
    else if (m_bHorizontal)
        SetScrollerWidth(0);

    Page* page = GetCurrentPage();
    OnButton* button = GetOnButton();
    // Nothing is attached on this way out, and the second id stays 0. The picture already made is
    // left to the destructor.
    if (button == nullptr || page == nullptr) {
        KillObject();
        return;
    }
    RequestPosChangedEvents();
    // One matrix serves the page, the drag data and the shown object, so a change to it moves the
    // measured offset and the drawn thumb together. This class never deletes it.
    auto* matrix = new TransformMatrix(0, 0);
    page->AddTransformMatrix(matrix);
    button->SetDragData(new OnButton::DragData(matrix, 0, 0, 0, 0, OnButton::DragData::kNoScreenLimit));
    if (ActiveObject* object = GetActiveObject()) object->SetTransformMatrix(matrix);
    // Attaching waits until the drag data is in place, because PlaceThumb drops scroll information
    // that arrives without it.
    if (notifyID != 0) SetNotifyID(notifyID);
    // The second id is merely stored; it gets no attach or detach message.
    if (notifyID2 != 0) m_lNotifyID2 = notifyID2;
}

CommonObjectScroller::~CommonObjectScroller() {
    // Detach first, while the button still exists. Inside a destructor this call runs this class's
    // own SetNotifyID, so the detach messages do go out.
    SetNotifyID(0);
    // The button goes before the picture it shows.
    CommonObjectButton::KillObject();
    delete m_pThumb;
}

// ---- Notify ids ---------------------------------------------------------------

LONG CommonObjectScroller::SetNotifyID(LONG id) {
    // The base class swaps the ids before a message is sent, so the detach has to name the
    // previous id itself. Setting the same non-zero id again detaches and attaches once more.
    const LONG previous = CommonObjectButton::SetNotifyID(id);
    if (previous != 0) {
        if (m_bHorizontal) SendEvent(previous, kDetachX, nullptr, 0);
        if (m_bVertical) SendEvent(previous, kDetachY, nullptr, 0);
    }
    if (id != 0) {
        if (m_bHorizontal) SendEvent(id, kAttachX, nullptr, 0);
        if (m_bVertical) SendEvent(id, kAttachY, nullptr, 0);
    }
    return previous;
}

LONG CommonObjectScroller::SetNotifyID2(LONG id) {
    // Unlike SetNotifyID this tells neither receiver, and it answers 0 instead of the previous id.
    m_lNotifyID2 = id;
    return 0;
}

LONG CommonObjectScroller::GetNotifyID2() { return m_lNotifyID2; }

void CommonObjectScroller::UnconventionalMode() { m_bConventional = false; }

// ---- Kind, place and drag range -------------------------------------------------

OnButton::DragData* CommonObjectScroller::Drag() {
    // The drag data belongs to the button, so it is looked up at each use instead of being kept;
    // callers must expect null.
    OnButton* button = GetOnButton();
    return button != nullptr ? button->GetDragData() : nullptr;
}

CPoint32 CommonObjectScroller::Offset() {
    CPoint32 offset(0, 0);
    OnButton::DragData* drag = Drag();
    if (drag != nullptr && drag->m_pMatrix != nullptr) drag->m_pMatrix->Apply(offset);
    return offset;
}

bool CommonObjectScroller::IsObjectType(int type) {
    // The drag data decides, so a thumb whose constructor gave up counts as empty just like an
    // unbound one.
    if (type == kEmpty) return Drag() == nullptr;
    if (type == kScroller) return true;
    return CommonObjectButton::IsObjectType(type);
}

bool CommonObjectScroller::IsDragable() { return true; }

tagPOINT32 CommonObjectScroller::GetPos() {
    ActiveObject* object = GetActiveObject();
    if (object == nullptr) return {0, 0};
    // Undoes what SetPos did. With a rest position of (10, 200) and an offset of (0, -30), SetPos
    // passes on (10, 170), and the inverse brings that back to (10, 200).
    CPoint32 at = object->GetNextPosition(0);
    OnButton::DragData* drag = Drag();
    if (drag != nullptr && drag->m_pMatrix != nullptr) drag->m_pMatrix->ApplyInverse(at);
    // When no picture is current yet, the one the sequence has for this moment supplies the hot
    // spot.
    Picture* picture = object->GetCurrentPic();
    if (picture == nullptr && object->GetSequence() != nullptr)
        picture = object->GetSequence()->PicAt(animTimeGetTime(), 0);
    if (picture != nullptr) {
        at.x -= picture->GetHotX();
        at.y -= picture->GetHotY();
    }
    return {at.x, at.y};
}

void CommonObjectScroller::SetPos(int x, int y) {
    OnButton::DragData* drag = Drag();
    if (drag != nullptr && drag->m_pMatrix != nullptr) drag->m_pMatrix->Apply(x, y);
    CommonObjectObject::SetPos(x, y);
}

void CommonObjectScroller::SetWidth(int trackWidth) {
    OnButton::DragData* drag = Drag();
    if (drag == nullptr) return;
    // A track of 200 with a thumb of 50 gives the range 0 to 150. The thumb's present length
    // counts, so a later rebuild has to set the range again, as PlaceThumb does.
    drag->m_nMinX = 0;
    drag->m_nMaxX = static_cast<short>(m_bHorizontal ? trackWidth - GetWidth() : 0);
}

void CommonObjectScroller::SetHeight(int trackHeight) {
    OnButton::DragData* drag = Drag();
    if (drag == nullptr) return;
    // The mirror image of SetWidth: a track of 200 with a thumb of 50 gives -150 to 0.
    drag->m_nMinY = static_cast<short>(m_bVertical ? GetHeight() - trackHeight : 0);
    drag->m_nMaxY = 0;
}

void CommonObjectScroller::SetTransformMatrix(TransformMatrix* matrix) {
    OnButton::DragData* drag = Drag();
    ActiveObject* object = GetActiveObject();
    Page* page = GetCurrentPage();
    if (drag == nullptr || drag->m_pMatrix == nullptr || object == nullptr || page == nullptr) return;
    if (matrix == nullptr) {
        // Out of the group: the drag matrix alone places the thumb.
        m_pCombinedMatrix = nullptr;
        object->SetTransformMatrix(drag->m_pMatrix);
        return;
    }
    // Dragging still changes only the drag matrix. The product is remembered so that MoveOffset
    // can bring it up to date.
    m_pCombinedMatrix = new TransformMatrix(drag->m_pMatrix, matrix);
    page->AddTransformMatrix(m_pCombinedMatrix);
    object->SetTransformMatrix(m_pCombinedMatrix);
}

void CommonObjectScroller::MoveOffset(int x, int y) {
    OnButton::DragData* drag = Drag();
    if (drag == nullptr || drag->m_pMatrix == nullptr) return;
    drag->m_pMatrix->Reinit(x, y, TransformMatrix::kChanged);
    // Recording the offset as already reported keeps OnPosChanged quiet. Otherwise a move ordered
    // by the collection would go back to it as if the user had dragged the thumb.
    m_nLastReportedX = x;
    m_nLastReportedY = y;
    if (m_pCombinedMatrix != nullptr) {
        m_pCombinedMatrix->CheckChanged();
        m_pCombinedMatrix->ResetChanged();
    }
}

// ---- The thumb picture -------------------------------------------------------------

Picture* CommonObjectScroller::Piece(const char* name) {
    Page* page = GetCurrentPage();
    // An empty name stands for a piece that was not given.
    if (page == nullptr || page->GetProject() == nullptr || name == nullptr || *name == '\0') return nullptr;
    return page->GetProject()->Pic(name, page->GetScreen());
}

void CommonObjectScroller::Empty(PDibPicture* target) { target->Reinit(24, 0, 0, 1, 1, 0); }

int CommonObjectScroller::Compose(PDibPicture* target, bool horizontal, Picture* first, Picture* middle, Picture* last,
                                  int tiles) {
    const auto along = [horizontal](const Picture* piece) {
        return horizontal ? piece->GetXSize() : piece->GetYSize();
    };
    const int tile = along(middle);
    const int length = along(first) + tiles * tile + along(last);
    if (horizontal)
        target->Reinit(24, length, first->GetYSize(), 1, 1, 0);
    else
        target->Reinit(24, first->GetXSize(), length, 1, 1, 0);
    // The first piece sets the thickness, so a thinner middle or last piece leaves a strip
    // uncovered; clearing makes that strip transparent.
    target->Clear(0, 0, 0, 255);
    // Along x the first end leads; along y (upward) the last end does.
    Picture* const lead = horizontal ? first : last;
    Picture* const tail = horizontal ? last : first;
    // With ends of 6 each and five tiles of 8, a vertical thumb gets its last end at 0, tiles at
    // 6, 14, 22, 30 and 38, and its first end at 46, 52 pixels in all.
    int at = 0;
    const auto draw = [&](Picture* piece) {
        BlitWithHotspot(target, piece, horizontal ? at : 0, horizontal ? 0 : at);
        at += along(piece);
    };
    draw(lead);
    for (int i = 0; i < tiles; ++i) draw(middle);
    draw(tail);
    // GetPos subtracts the hot spot, so at (0, 0) the position is the picture's own corner.
    target->SetHotspot(0, 0);
    return length;
}

int CommonObjectScroller::BuildThumb(bool horizontal, int length) {
    const int current = horizontal ? GetWidth() : GetHeight();
    if (GetCurrentPage() == nullptr || m_pThumb == nullptr) return current;
    // PlaceThumb passes -1 when no thumb is needed. The picture is emptied in place, without
    // looking for the pieces.
    if (length < 0) {
        Empty(m_pThumb);
        return 0;
    }
    Picture* first = Piece(m_FirstName);
    Picture* middle = Piece(m_MiddleName);
    Picture* last = Piece(m_LastName);
    // The old picture stays, and so its length is the answer; the caller's range then still fits
    // what is shown.
    if (first == nullptr || middle == nullptr || last == nullptr) return current;
    // Asked for 50 with ends of 12 together and a tile of 8, (50 - 12 - 1) / 8 + 1 gives 5 tiles
    // and a length of 52. The -1 keeps an exact fit such as 52 from gaining a sixth tile. A tile
    // of length 0 is left out, as it would divide by zero.
    const int ends = horizontal ? first->GetXSize() + last->GetXSize() : first->GetYSize() + last->GetYSize();
    const int tile = horizontal ? middle->GetXSize() : middle->GetYSize();
    // At least as long as asked, in whole tiles.
    const int tiles = tile == 0 ? 0 : std::max(0, (length - ends - 1) / tile + 1);
    const int built = Compose(m_pThumb, horizontal, first, middle, last, tiles);
    if (ActiveObject* object = GetActiveObject()) object->SetSequence(new FixedSequence(m_pThumb, object));
    return built;
}

int CommonObjectScroller::SetScrollerWidth(int length) { return BuildThumb(true, length); }

int CommonObjectScroller::SetScrollerHeight(int length) { return BuildThumb(false, length); }

// ---- Placing the thumb -----------------------------------------------------------------

void CommonObjectScroller::PlaceThumb(bool horizontal, int visible, int total, int position) {
    OnButton::DragData* drag = Drag();
    if (drag == nullptr) return;
    const UINT shown = horizontal ? kThumbShownX : kThumbShownY;
    // Read before the rebuild, since the track can only be recovered from the old length and the
    // old range together.
    const int oldThumb = horizontal ? GetWidth() : GetHeight();
    // The track is the thumb plus its drag range.
    const int track = horizontal ? oldThumb + drag->m_nMaxX : oldThumb - drag->m_nMinY;
    // For a track of 200, 300 visible of 1200 and position 450, the length asked is 50. If the
    // pieces make that 52, the range is 148 and the offset 148 * 450 / 900 = 74, used as -74 on a
    // vertical thumb.
    if (visible > 0 && visible < total) {
        // 64 bits: a long content (a million lines of 20 pixels) times a
        // track of some hundred pixels does not fit in 32.
        const auto asked = static_cast<int>(int64_t{track} * visible / total);
        const int thumb = horizontal ? SetScrollerWidth(asked) : SetScrollerHeight(asked);
        // Reported only when the thumb comes into being, not at each new piece of scroll
        // information.
        if (thumb != 0 && oldThumb == 0) Notify(shown, static_cast<LONG>(1));
        // Taken from the length built, not the length asked, so that thumb plus range still adds
        // up to the track at the next call.
        const int range = track - thumb;
        // The divisor is the farthest scroll position; this branch guarantees that it is above 0.
        const int64_t scaled = int64_t{range} * position / (int64_t{total} - visible);
        // End pieces longer than the track make the range negative. The upper bound is then raised
        // to 0, because clamp requires it not to lie below the lower one.
        const auto offset = static_cast<int>(std::clamp<int64_t>(scaled, 0, std::max(range, 0)));
        const CPoint32 current = Offset();
        if (horizontal) {
            drag->m_nMaxX = static_cast<short>(range);
            MoveOffset(offset, current.y);
        } else {
            drag->m_nMinY = static_cast<short>(-range);
            MoveOffset(current.x, -offset);
        }
        if (m_bConventional && GetParent() != nullptr) GetParent()->OnChildArranged(GetID());
    } else {
        // Everything fits, or nothing is visible: the thumb goes and the range takes over the
        // whole track, 52 + 148 becoming 0 + 200, which lets a later call find the track again.
        const int thumb = horizontal ? SetScrollerWidth(-1) : SetScrollerHeight(-1);
        if (horizontal)
            drag->m_nMaxX = static_cast<short>(track - thumb);
        else
            drag->m_nMinY = static_cast<short>(thumb - track);
        if (thumb == 0 && oldThumb != 0) Notify(shown, static_cast<LONG>(0));
    }
}

void CommonObjectScroller::SetScrollInfoX(int visible, int total, int position) {
    if (m_bHorizontal) PlaceThumb(true, visible, total, position);
}

void CommonObjectScroller::SetScrollInfoY(int visible, int total, int position) {
    if (m_bVertical) PlaceThumb(false, visible, total, position);
}

// ---- Reports and messages ---------------------------------------------------------------

void CommonObjectScroller::SendToReceivers(UINT message, short x, short y) {
    if (GetNotifyID() != 0) SendEvent(GetNotifyID(), message, x, y);
    if (m_lNotifyID2 != 0) SendEvent(m_lNotifyID2, message, x, y);
}

bool CommonObjectScroller::OnPosChanged(int, int) {
    OnButton::DragData* drag = Drag();
    // Leaving before the offset is recorded means that a receiver set later still hears of it at
    // the next change.
    if (drag == nullptr || (GetNotifyID() == 0 && m_lNotifyID2 == 0)) return true;
    const CPoint32 offset = Offset();
    if (offset.x == m_nLastReportedX && offset.y == m_nLastReportedY) return true;
    m_nLastReportedX = offset.x;
    m_nLastReportedY = offset.y;
    // An axis without range sends nothing. A vertical offset of -74 in a range from -148 is
    // reported as 74 of 148.
    if (drag->m_nMaxX > 0) SendToReceivers(kPositionX, static_cast<short>(offset.x), drag->m_nMaxX);
    if (drag->m_nMinY < 0)
        SendToReceivers(kPositionY, static_cast<short>(-offset.y), static_cast<short>(-drag->m_nMinY));
    return true;
}

void CommonObjectScroller::PageToward(const PageRequest& request) {
    OnButton::DragData* drag = Drag();
    if (drag == nullptr) return;
    const CPoint32 current = Offset();
    CPoint32 wanted = current;
    const tagPOINT32 rest = GetPos();
    // The step is one thumb length toward the point. A thumb from 100 to 152 with the point at 180
    // wants to go 52 further.
    if (request.horizontal != 0) {
        const int start = rest.x + current.x;
        const int width = GetWidth();
        if (request.x > start + width)
            wanted.x = current.x + width;
        else if (request.x < start)
            wanted.x = current.x - width;
    } else {
        const int start = rest.y + current.y;
        const int height = GetHeight();
        if (request.y > start + height)
            wanted.y = current.y + height;
        else if (request.y < start)
            wanted.y = current.y - height;
    }
    // The point lies on the thumb, its borders included. This is what ends the paging while the
    // rail stays held.
    if (wanted.x == current.x && wanted.y == current.y) return;

    const LONG receivers[2] = {GetNotifyID(), m_lNotifyID2};
    if (drag->m_nMaxX > 0) {
        const int x = std::clamp(wanted.x, 0, static_cast<int>(drag->m_nMaxX));
        for (LONG receiver : receivers) {
            if (receiver == 0) continue;
            // The receiver writes into the delta, so each one gets a fresh 0, which asks it to
            // resynchronise.
            int32_t delta = 0;
            SendEvent(receiver, kPositionX, static_cast<short>(x), drag->m_nMaxX);
            SendEvent(receiver, kScrollByX, &delta, 0);
        }
    }
    if (drag->m_nMinY < 0) {
        const int y = std::clamp(wanted.y, static_cast<int>(drag->m_nMinY), 0);
        // Compared after clamping, so at the end of the range the direction is 0. Page y runs
        // upward, which makes 1 mean toward the top.
        const short direction = y > current.y ? 1 : (y < current.y ? -1 : 0);
        for (LONG receiver : receivers) {
            if (receiver == 0) continue;
            int32_t delta = 0;
            SendEvent(receiver, kPageByDirection, direction, static_cast<short>(-1));
            SendEvent(receiver, kScrollByY, &delta, 0);
        }
    }
}

bool CommonObjectScroller::HandleEvent(COEvent* event) {
    switch (event->message) {
        case kScrollInfoX:
        case kScrollInfoY: {
            const auto* info = static_cast<const ScrollInfo*>(event->GetData());
            if (info == nullptr) return true;
            if (event->message == kScrollInfoX)
                SetScrollInfoX(info->visible, info->total, info->position);
            else
                SetScrollInfoY(info->visible, info->total, info->position);
            return true;
        }
        case kSetOffsetX:
        case kSetOffsetY: {
            OnButton::DragData* drag = Drag();
            if (drag == nullptr || drag->m_pMatrix == nullptr) return true;
            const auto value = static_cast<int32_t>(event->data);
            // MoveOffset sets both axes at once, so the offset of the other one is read first and
            // handed back unchanged.
            const CPoint32 current = Offset();
            if (event->message == kSetOffsetX && m_bHorizontal) MoveOffset(value, current.y);
            if (event->message == kSetOffsetY && m_bVertical) MoveOffset(current.x, -value);
            return true;
        }
        case kPageToward: {
            const auto* request = static_cast<const PageRequest*>(event->GetData());
            if (request != nullptr && (GetNotifyID() != 0 || m_lNotifyID2 != 0)) PageToward(*request);
            return true;
        }
        default: return CommonObject::HandleEvent(event);
    }
}
