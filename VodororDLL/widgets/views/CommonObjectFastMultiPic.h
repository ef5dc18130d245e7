#pragma once
// A resizable frame or panel drawn from up to nine pictures: four corners,
// four edges and a centre, a 3 x 3 grid read row by row (part 0 the first
// corner ... part 8 the fourth).  Edges and centre are tiled and grow in
// whole steps.  Rows run upward: parts 6-8 form the bottom row, 0-2 the top.
// The variant with frames swaps the nine pictures by cycle.
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"

class CommonObjectObject;
class CommonObjectTiledObject;
class Picture;

class CommonObjectFastMultiPic : public CommonObjectCollection {
public:
    static constexpr int kParts = 9;

    explicit CommonObjectFastMultiPic(CommonObjectEventManager* manager);
    // Pictures of the project by name (null: no such part).  With x and y
    // both -1 the frame stays where the corners lie; with width and height
    // both -1 it keeps the corners' size.
    CommonObjectFastMultiPic(CommonObjectEventManager* manager, const char* const names[kParts], short zOrder,
                             int stepX, int stepY, int x, int y, int width, int height);
    CommonObjectFastMultiPic(CommonObjectEventManager* manager, Picture* const pictures[kParts], short zOrder,
                             int stepX, int stepY, int x, int y, int width, int height);

    // True for 5 and 8; empty while the first corner is missing.
    bool IsObjectType(int type) override;
    int GetWidth() override;
    int GetHeight() override;
    // Store the wanted size; the parts move at the next Arrange.
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void Arrange() override;

    // Each non-null picture replaces its part's picture: corners show it,
    // tiled parts tile it at their size (edges 1 and 7 take its height,
    // edges 3 and 5 its width).
    void Reinit(Picture* const pictures[kParts]);

    // The part's widget (null when missing or for another index).
    ICommonObject* GetPart(int index) const;
    // A part that leaves the collection (taken out, or destroyed, which
    // takes it out) is missing from then on.
    ICommonObject* ExportChild(ICommonObject* child) override;

protected:
    virtual void Resize(int width, int height);

private:
    static bool IsCorner(int index) { return index == 0 || index == 2 || index == 6 || index == 8; }
    void MakeParts(Picture* const pictures[kParts], short zOrder);
    void Init(int stepX, int stepY, int x, int y, int width, int height);

    bool m_bRearrange = false;
    ICommonObject* m_pParts[kParts] = {};
    int m_nStepX = 0;
    int m_nStepY = 0;
    int m_nWantedWidth = -1;
    int m_nWantedHeight = -1;
};

// A nine-part picture whose pictures come from a table of frames, one 3 x 3
// set per cycle (the table stays the caller's).
class CommonObjectVodorordFastMultiPic : public CommonObjectFastMultiPic {
public:
    using Frame = Picture* [3][3];

    // Built from frame 0.
    CommonObjectVodorordFastMultiPic(CommonObjectEventManager* manager, int cycleCount, Frame* frames, short zOrder,
                                     int stepX, int stepY, int x, int y, int width, int height);

    // Shows frame n; n outside 0 ... cycle count - 1 is ignored.
    void SetCycle(int cycle) override;

private:
    int m_nCycleCount = 0;
    Frame* m_pFrames = nullptr;
};
