#pragma once
// The mat filters: passe-partout (the picture set in a mat with rounded
// outer corners) and frosted glass (a blurred, tinted pane over a window of
// the picture).  They share one parameter record, which the background
// filter (MaskFilters.h) uses too.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"

// The settings of the mat filters, in the order of their parameter text.
struct PasspartoutParams {
    bool bordersizeOn = true;  // border mode: a border of its own width, else a mat of a total size
    int32_t borderHori = 0;
    int32_t borderVerti = 0;
    int32_t totalHori = 0;
    int32_t totalVerti = 0;
    int32_t radius = 0;
    unsigned char red = 0, green = 0, blue = 0;
    int32_t poscorHori = 0;
    int32_t poscorVerti = 0;
    int32_t transparency = 0;  // percent

    friend bool operator==(const PasspartoutParams&, const PasspartoutParams&) = default;
};

namespace passpartout {

// v rounded half away from zero (held to the 32-bit range).
int32_t RoundHalfAway(double v);

// The frame colour under a colour whose alpha byte is a transparency: the
// colour shows the frame colour through its transparent share (the colour
// rule of the mat and background filters).
void FrameColour(ColorRGBA& colour, unsigned char red, unsigned char green, unsigned char blue, int32_t transparency);

// Blends the frame colour under the pixels of rows first .. last - 1,
// columns x0 .. x1 (inclusive): with alpha = transparency * 255 / 100 and
// the frame colour's visible share F' = F * (255 - alpha) / 255, a pixel with
// mask d gets mask e = alpha * d / 255 and channels (channel * (255 - d) +
// F' * d) / (255 - e).  Nothing happens when alpha >= 255.
void BlendUnder(unsigned char** rows, unsigned char** maskRows, int first, int last, int x0, int x1,
                const unsigned char bgr[3], int32_t transparency);

// The same blend for one row at a time, its per-mask figures worked out
// once (the divisions by 255 - e made multiplications that give the same
// quotients).
class UnderBlend {
public:
    UnderBlend(const unsigned char bgr[3], int32_t transparency);
    // False when alpha >= 255: the blend changes nothing.
    bool Active() const { return alpha_ < 255; }
    // Columns x0 .. x1 (inclusive) of one row and its mask row.
    void Row(unsigned char* pixels, unsigned char* mask, int x0, int x1) const;

private:
    int alpha_;
    int visible_[3];
    bool exact_;                // the reciprocals hold (0 <= alpha < 255)
    unsigned char newMask_[256];  // e by d
    uint64_t reciprocal_[256];    // ceil(2^32 / (255 - e)) by d
    unsigned char absent_[3];     // what an absent pixel (d = 255) becomes
    unsigned char absentRun_[96];  // 32 absent pixels become this
};

// Rounds the four corners of a width x height mask with radius r: pixels
// outside the rounded shape become 255 (no pixel), pixels the outline
// crosses keep their covered share of opacity.  Radius 0 changes nothing;
// a radius of half the sides or more gives a cushion through the four side
// midpoints.
void RoundCorners(unsigned char** maskRows, int width, int height, int r);
// The rows at the top and at the bottom of a width x height mask that
// RoundCorners with radius r may change (the rows between stay as they are).
int CornerRows(int width, int height, int r);

}  // namespace passpartout

// The base of the mat filters and of the background filter: the current and
// accepted records, read and written through the class's key table (its
// descriptor's), each key independently; nothing is limited here.
class CMatFilter : public CVeviVevade {
public:
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    const PasspartoutParams& Current() const { return m_current; }
    const PasspartoutParams& Accepted() const { return m_accepted; }

protected:
    // The current set starts at the table's defaults (the keys the table
    // does not name at the record's), the accepted set at `accepted`.
    CMatFilter(const FilterDescriptor& descriptor, const PasspartoutParams& accepted);
    // The record as the table's text, followed by `more`.
    HRESULT WriteMatText(char* buffer, int length, const PasspartoutParams& p, const char* more = "") const;

    enum class Outcome { kComplete, kStopped, kSourceFailed };

    const FilterDescriptor& m_descriptor;
    PasspartoutParams m_current;
    PasspartoutParams m_accepted;
};

// "QVFilter.Passpartout": the picture in a mat.  The accepted set holds
// pixel lengths (the current ones times the scale factor, limited); the
// whole output is computed once per change into work block 1 and copied
// out of it.
class CPasspartoutFilter : public CMatFilter {
public:
    CPasspartoutFilter();

    bool IsParamChanged() override;
    void AcceptParams() override;
    void GetSrcSizeForDestSize(int width, int height, int* srcWidth, int* srcHeight) override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE SetMaxsize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    // The accepted lengths back in page units.
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    // Where the upstream picture's pixel (0, 0) lands in the output.
    int PictureOffsetX() const { return m_nOffsetX; }
    int PictureOffsetY() const { return m_nOffsetY; }

private:
    // The accepted set the current one gives at the present scale factor.
    PasspartoutParams Derived(const PasspartoutParams& current) const;
    // The output into work block 1; each finished row of it is also copied
    // into the caller's rectangle (when given) once no later step changes
    // it.  `streaming`: the block's and the caller's rows are written with
    // streaming stores.
    Outcome Recompute(const BlockRowCopy* caller, bool streaming);

    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
};

// "QVFilter.Rauchglas": frosted glass over a window of the picture.  The
// window's lengths and position are percentages of the picture's size.
class CRauchglasFilter : public CMatFilter {
public:
    CRauchglasFilter();

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    // The window in picture coordinates (inclusive bounds) for a picture of
    // width x height.
    struct Window {
        int x0, x1, y0, y1;
    };
    static Window WindowOf(const PasspartoutParams& params, int width, int height);

private:
    HRESULT WriteWithSize(char* buffer, int length, const PasspartoutParams& p) const;
    // The blur of the window columns x0 .. x1, rows y0 .. y1 in rows that
    // hold the whole pw x ph picture at (destX, destY); false when stopped.
    bool BlurWindow(const double kernel[9], int destX, int destY, int pw, int ph, int x0, int x1, int y0, int y1,
                    unsigned char** rows, unsigned char** maskRows);

    std::vector<unsigned char> m_windowPixels;  // the window as pulled, with a border of one pixel
    std::vector<unsigned char> m_windowMask;
};
