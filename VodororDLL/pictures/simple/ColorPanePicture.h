#pragma once
// A rectangular pane computed from a few parameters: border lines on any of
// its edges, rounded anti-aliased corners, a fill colour and a coloured bar
// along the top and the bottom.  It holds no pixels: every blit computes the
// colour of each target pixel and composites it into a true-colour target.
#include <cstdint>
#include <map>
#include <vector>

#include "VodororDLL/pictures/base/Picture.h"

// A colour in one word: blue in the low byte, then green and red, and the
// transparency in the top byte (0 opaque ... 255 fully transparent).
struct ColorUnion {
    uint32_t value = 0;

    constexpr ColorUnion() = default;
    // Implicit: colours are written as words (0x00FFFFFF).
    constexpr ColorUnion(uint32_t v) : value(v) {}
    constexpr unsigned char Byte(int i) const { return static_cast<unsigned char>(value >> (8 * i)); }
    constexpr unsigned char Transparency() const { return Byte(3); }
    constexpr ColorUnion WithTransparency(unsigned t) const { return (value & 0x00FFFFFFu) | ((t & 0xFFu) << 24); }
    constexpr bool operator==(const ColorUnion&) const = default;
};

class ColorPanePicture : public Picture {
public:
    // Anti-aliased quarter circle of radius r: entry (x, y) is 255 times the
    // part of pixel [x, x + 1] x [y, y + 1] outside the circle centred at
    // (r, 0).
    class Bogen {
    public:
        explicit Bogen(int radius);
        // 255 left of the table or at y >= r, 0 right of it or below it.
        unsigned char Get(int x, int y) const {
            if (x < 0 || y >= m_nRadius) return 255;
            if (x >= m_nRadius || y < 0) return 0;
            return m_ppRows[static_cast<size_t>(y)][x];
        }
        int GetRadius() const { return m_nRadius; }

    private:
        int m_nRadius;
        std::vector<unsigned char> m_Data;
        std::vector<const unsigned char*> m_ppRows;
    };

    // Deletes the cached arcs at process end.
    struct Init {
        Init() = default;
        ~Init();
        Init(const Init&) = delete;
        Init& operator=(const Init&) = delete;
    };

    ColorPanePicture() : ColorPanePicture(0, 0) {}
    ColorPanePicture(int width, int height);

    void SetSize(int w, int h);
    bool ParametricResize(int32_t width, int32_t height) override;
    // Top-left, top-right, bottom-left, bottom-right.
    void SetCorners(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight);
    void SetEdges(bool top, bool right, bool bottom, bool left);
    void SetFill(bool on, ColorUnion colour);
    void SetTopBar(int height, ColorUnion colour);
    void SetBottomBar(int height, ColorUnion colour);
    void SetLine(int width, ColorUnion colour);
    void SetRadius(int radius);

    void Clear() override {}
    int IsPointWithinPixels(int32_t x, int32_t y, LONG mirror, const CRect2* limit) const override;

    // One row of a block: target colour and mask (null without mask) from
    // the block's leftmost pixel, the pane column and row it starts at, and
    // the width.
    using BlitLineOp = void(const ColorPanePicture& pane, unsigned char* dst, unsigned char* mask, int x, int y,
                            int width);
    static BlitLineOp BlitLine_PM, BlitLine_P, BlitLineSimp_PM, BlitLineSimp_P, BlitLineSimpGray_PM,
        BlitLineSimpGray_P, BlitLineSimpOpaque_PM, BlitLineSimpOpaque_P, BlitLineSimpGrayOpaque_PM,
        BlitLineSimpGrayOpaque_P;
    static BlitLineOp* const sm_pBlitLineFuncs[10];

protected:
    void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
               int32_t height, void* context) override;
    // Draws the pane unmirrored into the block's columns [dstX - width + 1, dstX].
    void BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                  int32_t height, void* context) override;

private:
    enum Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };
    enum Edge { kTop, kRight, kBottom, kLeft };

    // What Recalc derives for one corner.
    struct CornerGeometry {
        bool enabled = false;
        int rows = 0;     // extent of the region, rows inward
        int columns = 0;  // extent of the region, columns inward
        int a = 0;        // line width of the corner's horizontal edge, 0 when off
        int b = 0;        // line width of the corner's vertical edge, 0 when off
        const Bogen* fill = nullptr;  // null without circles
        const Bogen* line = nullptr;  // null without a line circle
    };

    static std::map<int, Bogen*> sm_mapBogen;
    static Init sm_Init;
    // The cached arc of that radius, made on first use.
    static const Bogen* GetBogen(int radius);

    void Recalc();
    void RecalcCorner(int corner);
    ColorUnion GetColor(int x, int y) const;
    ColorUnion GetInnerColor(int y) const;
    // The colour of a pixel inside a corner region, from its corner-local
    // coordinates (columns and rows inward from the outer sides).
    ColorUnion GetCornerColor(const CornerGeometry& corner, int u, int v, int y) const;
    int EdgeWidth(int edge) const { return m_bEdges[edge] ? m_nLineWidth : 0; }
    void DrawRows(BitmapPicture* target, int32_t dstLeft, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                  int32_t height) const;

    bool m_bCorners[4] = {false, false, false, false};
    bool m_bEdges[4] = {false, false, false, false};
    bool m_bFill = true;
    ColorUnion m_cFill = 0x00FFFFFF;
    int m_nTopBarHeight = 0;
    ColorUnion m_cTopBar = 0;
    int m_nBottomBarHeight = 0;
    ColorUnion m_cBottomBar = 0;
    int m_nLineWidth = 1;
    ColorUnion m_cLine = 0;
    int m_nRadius = 0;

    // Derived by Recalc.
    int m_nBottomBarLimit = 0;
    int m_nTopBarStart = 0;
    ColorUnion m_cEffectiveFill = 0x00FFFFFF;
    CornerGeometry m_Corners[4];
    bool m_bSimple = true;
    bool m_bGrey = false;
    bool m_bInvisible = false;
    unsigned m_nGreyTimesOpacity = 0;  // grey x (255 - fill transparency)
};
