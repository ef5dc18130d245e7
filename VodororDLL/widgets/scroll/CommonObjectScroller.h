#pragma once
// The thumb of a scroll bar: a draggable page button whose picture is built
// from a first end piece, a repeated middle piece and a last end piece at a
// length proportional to the visible share of the content.
//
// The thumb talks to the collection it scrolls (its notify id) only through
// messages: it attaches and detaches itself, reports where it was dragged,
// takes the scroll information the collection sends back, and turns a rail's
// paging request into paging messages.  A second notify id can receive the
// same reports.
//
// Geometry: the drag matrix holds the thumb's offset from its rest position,
// which belongs to scroll position 0.  A horizontal thumb moves from 0 to
// +range along x; a vertical one from -range to 0 along y (page y runs
// upward, so the rest position is the top of the track).  Reports negate the
// vertical offset, so both axes report 0 .. range.  Along x the pieces follow
// each other from x 0 as first end, tiles, last end; along y from y 0 as last
// end, tiles, first end.
#include <cstdint>

#include "Sources/WyString.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "VodororDLL/widgets/scroll/ScrollMessages.h"

class PDibPicture;
class TransformMatrix;

class CommonObjectScroller : public CommonObjectButton {
public:
    // The messages between thumbs, rails and scroll collections.
    using enum scrolling::Message;
    using ScrollInfo = scrolling::ScrollInfo;
    using PageRequest = scrolling::PageRequest;

    // The offset last reported before any report: the first change is always
    // reported.
    static constexpr int32_t kNothingReported = static_cast<int32_t>(0xDEADCAFEu);

    // An unbound thumb: no names, no pictures, no drag data.
    CommonObjectScroller(CommonObjectEventManager* manager, bool horizontal, bool vertical);
    // A thumb over the named page button, built at length 0, attached to the
    // notify id.  Without page or page button it kills its object and stays
    // empty.
    CommonObjectScroller(CommonObjectEventManager* manager, bool horizontal, bool vertical, WyString buttonName,
                         LONG notifyID, const char* firstPiece, const char* middlePiece, const char* lastPiece,
                         LONG notifyID2);
    // Detaches from the collection, removes the button, frees the picture.
    ~CommonObjectScroller() override;

    // Sends the detach message to the previous receiver, then the attach
    // message to the new one; answers the previous id.
    LONG SetNotifyID(LONG id) override;
    // 4, what the button answers, and 0 without drag data.
    bool IsObjectType(int type) override;
    // The rest position: the object's position taken back through the drag
    // matrix, less the shown picture's hot spot.
    tagPOINT32 GetPos() override;
    using CommonObjectButton::SetPos;
    // (x, y) is a rest position: the thumb shows at it plus its offset.
    void SetPos(int x, int y) override;
    // The track's length: the drag range runs over the track less the thumb.
    void SetWidth(int trackWidth) override;
    void SetHeight(int trackHeight) override;
    // Binds the object to the product of the drag matrix and `matrix`.
    void SetTransformMatrix(TransformMatrix* matrix) override;
    // The thumb's position changed: reports a new offset to both receivers.
    bool OnPosChanged(int x, int y) override;

    // Appended operations.
    // Sizes and places a vertical thumb for a view of `visible` of `total`
    // pixels scrolled to `position`.
    virtual void SetScrollInfoY(int visible, int total, int position);
    virtual LONG SetNotifyID2(LONG id);
    virtual LONG GetNotifyID2();
    // A change of the thumb's length no longer asks the parent to arrange.
    virtual void UnconventionalMode();
    virtual void SetScrollInfoX(int visible, int total, int position);
    // Rebuild the thumb at a length; answer the length built (0 for a
    // negative one, the current length when a piece is missing or the
    // widget is off its page).
    virtual int SetScrollerWidth(int length);
    virtual int SetScrollerHeight(int length);

protected:
    bool HandleEvent(COEvent* event) override;
    bool IsDragable() override;

    // The piece of that name from the page's project; null when it is not
    // found or the widget is off its page.
    Picture* Piece(const char* name);
    // Rebuilds the picture from the pieces along x (horizontal) or y: 24
    // bits, as long as the pieces with `tiles` tiles and as thick as the
    // first piece, cleared to black and fully transparent, then the pieces
    // drawn in their order along the axis, hot spot (0, 0).  Answers the
    // length.
    static int Compose(PDibPicture* target, bool horizontal, Picture* first, Picture* middle, Picture* last, int tiles);
    // Makes the picture 0 x 0.
    static void Empty(PDibPicture* target);

private:
    OnButton::DragData* Drag();
    // The drag matrix's image of (0, 0): the thumb's current offset.
    CPoint32 Offset();
    // Moves the drag matrix to the offset without a report and lets a
    // combined matrix follow.
    void MoveOffset(int x, int y);
    // Placing the thumb for one axis.
    void PlaceThumb(bool horizontal, int visible, int total, int position);
    // Builds the thumb picture along one axis.
    int BuildThumb(bool horizontal, int length);
    // Pages toward the point of a rail's request.
    void PageToward(const PageRequest& request);
    // Sends to the notify id and then to the second one, skipping ids of 0.
    void SendToReceivers(UINT message, short x, short y);

    bool m_bHorizontal;
    bool m_bVertical;
    TransformMatrix* m_pCombinedMatrix = nullptr;
    WyString m_FirstName;
    WyString m_MiddleName;
    WyString m_LastName;
    PDibPicture* m_pThumb = nullptr;
    int32_t m_nLastReportedX = kNothingReported;
    int32_t m_nLastReportedY = kNothingReported;
    LONG m_lNotifyID2 = 0;
    bool m_bConventional = true;
};
