#pragma once
// The rotation filter "QVFilter.Rotate": turns the picture by any angle,
// optionally mirrored left-right, about a chosen point.  Multiples of 90
// degrees are exact quarter-turn copies; every other angle is one quarter
// turn into an intermediate picture followed by three shears (x, y, x) with
// sub-pixel linear interpolation that weights colours by their mask.  The
// output is larger than the input; its uncovered corners are absent (mask
// 255).
//
// The pixel geometry (the shear set-up, the quarter turn and the shears) is
// in namespace rotation so that the composites and the tests reach it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/ParameterRecords.h"
#include "VeviVevade/color/framework/ParameterTable.h"

namespace rotation {

// A picture as the quarter turn and the shears see it: row tables (row 0 the
// bottom line), 3 bytes a pixel (blue, green, red) and 1 mask byte a pixel.
struct ShearPicture {
    unsigned char** rows = nullptr;
    unsigned char** maskRows = nullptr;
    int width = 0;
    int height = 0;
};

struct Point {
    int col = 0;
    int row = 0;
};

// The corners of a shear's picture area: left-bottom, left-top,
// right-bottom, right-top.
struct Quad {
    Point lu, lo, ru, ro;
};

// Everything the shears need, computed from the working angle, the input
// size and the rotation centre.
struct Geometry {
    double workingAngle = 0.0;
    bool exact = true;     // a whole multiple of 90 degrees (not negative)
    int quarterTurns = 0;  // 0..3, done by the quarter-turn copy
    double alpha = 0.0;    // -tan(r / 2), r the residual angle
    double beta = 0.0;     // sin(r)
    int shiftX = 0;        // largest column shift of an x shear (even)
    int shiftY = 0;        // largest row shift of the y shear (even)
    int dispX = 0;         // whole part of the centre displacement
    int dispY = 0;
    double fracX = 0.0;  // what is left of the displacement
    double fracY = 0.0;
    int turnedWidth = 0;  // input size after the quarter turns
    int turnedHeight = 0;
    int cropX = 0;  // where the output starts inside the intermediate picture
    int cropY = 0;
    int interWidth = 0;  // intermediate picture
    int interHeight = 0;
    int outWidth = 0;
    int outHeight = 0;
};

// The angle rounded to hundredths: (integer part of angle x 100 + 0.5) / 100,
// truncating toward zero, so a negative angle lands one hundredth nearer to
// zero (-90 becomes -89.99).
double WorkingAngle(double angle);
// True for 0, 90, 180, 270, 360 ... (negative multiples fail the test).
bool IsExactAngle(double workingAngle);
// The shear set-up for a w x h picture turned by the working angle about
// (cx, cy).
Geometry SetupShears(double workingAngle, int w, int h, int cx, int cy);
// Where an input point lands in the output (shifted, not turned).
Point TransformPoint(const Geometry& g, int x, int y);
// The corners of quad 1 (first x shear), 2 (y shear) or 3 (last x shear).
Quad ShearQuad(const Geometry& g, int quad);

// The interpolation table: 32 rows of 512 entries, entry [i][j] =
// trunc(i x (j - 255) / 32 + 0.5).  Built once, shared by every filter.
const int32_t (*ShearWeightTable())[512];

// Copies src into dst from (offX, offY) turned counter-clockwise by q
// quarter turns, mirrored left-right first when mirror is set.  False when
// stopped.
// rowsDone (when given) is called, on the thread that wrote them, with
// each run of dst rows first .. last - 1 once they are whole.
bool QuarterTurn(const ShearPicture& src, const ShearPicture& dst, int q, bool mirror, int offX, int offY,
                 const std::atomic<bool>& stop, const std::function<void(int first, int last)>& rowsDone = {});
// Moves every row of the quad's rows sideways by (k - (n - 1) / 2) x factor
// - frac columns, k counted from the quad's lowest row.  With offset the
// result row y goes to dst row y - offY, columns shifted by -offX.  Without
// wholeWidth each row handles only the span inside the quad.  src and dst
// may be the same picture.  False when stopped or when an exception ended
// the shear (logged).
bool XShear(const ShearPicture& src, const ShearPicture& dst, double factor, const Quad& quad, double frac, bool offset,
            int offX, int offY, bool wholeWidth, const std::atomic<bool>& stop);
// The same on the columns of the quad, in place: a positive shift moves a
// column toward higher rows.
bool YShear(const ShearPicture& pic, double factor, const Quad& quad, double frac, const std::atomic<bool>& stop);

// The same passes fused so that no pass goes over the whole intermediate
// picture on its own.  Of the intermediate picture they hold only the rows
// the turned picture lands on (TurnedOrigin(g).row onward, turnedHeight of
// them, interWidth wide): the others stay clear throughout the first two
// passes.
//
// The column and row of the intermediate picture where the turned picture
// starts.
Point TurnedOrigin(const Geometry& g);
// The quarter turn and the first x shear, row by row: writes every held row
// whole (as QuarterTurn into a cleared intermediate picture and XShear with
// quad 1 leave it).  False when stopped or when held does not fit g.
bool TurnAndShearRows(const ShearPicture& src, const ShearPicture& held, const Geometry& g, bool mirror,
                      const std::atomic<bool>& stop);
// The y shear and the last x shear from the held rows into dst, dst row by
// row, reading the y-sheared rows where the x shear needs them: writes
// every row of dst whole (as YShear with quad 2 and XShear with quad 3 into
// a cleared dst leave it).  The held rows are left as they are.
// rowsDone (when given) is called, on the thread that wrote them, with
// each run of dst rows first .. last - 1 once they are whole (to copy them
// on while they are in the cache).
bool ShearColumnsIntoRows(const ShearPicture& held, const Geometry& g, const ShearPicture& dst,
                          const std::atomic<bool>& stop, const std::function<void(int first, int last)>& rowsDone = {});

// The first x shear row by row on a picture drawn straight into the held
// rows, for a geometry without quarter turns: the source (sourceWidth x
// sourceHeight, not mirrored) lies at TurnedOrigin(g).col of held row k
// for its row k, and the held rows then come out as TurnAndShearRows
// leaves them.
//
// True when g and held allow it.
bool HeldRowsTakeSource(const Geometry& g, const ShearPicture& held, int sourceWidth, int sourceHeight);
// The turned pixels of held rows first .. last - 1 cleared (before a
// source draws into them: what it leaves undrawn is absent).
void ClearHeldRows(const ShearPicture& held, const Geometry& g, int first, int last);
// Held row k, its source pixels in: margins cleared and the row sheared.
void ShearHeldRow(const ShearPicture& held, const Geometry& g, int k);

}  // namespace rotation

// "QVFilter.Rotate".
class CRotateFilter : public CTableParameterFilter<RotateParams> {
public:
    using Params = RotateParams;

    CRotateFilter();
    ~CRotateFilter() override;

    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    // Accepts the current set and computes the output geometry from it.
    void AcceptParams() override;
    void GetSrcSizeForDestSize(int width, int height, int* srcWidth, int* srcHeight) override;
    HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int* width, int* height,
                                                                         double scale) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;

    // The working state of the last AcceptParams.
    const rotation::Geometry& ShearGeometry() const { return m_geometry; }
    const PDibBlock* IntermediatePicture() const { return m_pIntermediate.get(); }

private:
    // From the accepted parameters and geometry: the output geometry and the
    // shear set-up; frees work block 1.
    void ComputeGeometry();
    // Turns src into dst (both the size the geometry gives).  False when
    // stopped or when a shear failed.
    bool ShearRotate(const rotation::ShearPicture& src, const rotation::ShearPicture& dst, bool mirror,
                     const std::function<void(int first, int last)>& rowsDone);
    // The source drawn straight into the intermediate picture's held rows
    // (rotation::HeldRowsTakeSource), each row sheared as it comes in, then
    // the other two shears into work block 2, each finished run of its rows
    // handed to rowsDone.  False when the pull failed or was stopped or a
    // shear failed.
    bool PullIntoHeldRows(int width, int height, const std::function<void(int first, int last)>& rowsDone);

    rotation::Geometry m_geometry;
    std::unique_ptr<PDibBlock> m_pIntermediate;
};
