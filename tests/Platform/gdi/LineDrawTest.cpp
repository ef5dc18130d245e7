/*
 * Draws lines, polylines and rectangles into a small in-memory bitmap and reads the pixels back to
 * check them. The drawing tests build a LineCanvas, select pens or brushes into its DC, draw, and
 * compare either the text picture from Rows() or single colours from At(). The picture shows which
 * pixels were touched but not by what, so At() has to tell pen from brush. Objects a test selects
 * must be swapped out again before they are deleted.
 */
#include "Platform/gdi/LineDraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A white 24-bit top-down section of w x h in a memory DC.
struct LineCanvas {
    LineCanvas(int w, int h) : width(w), height(h) {
        BITMAPINFO info{};
        // The negative height puts row 0 first in memory, so At() can index rows by y without
        // flipping them.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 24, 0, 0, 0, 0, 0, 0};
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        std::memset(bits, 255, static_cast<size_t>(Stride() * h));
        old = SelectObject(dc, bitmap);
    }
    ~LineCanvas() {
        // The bitmap has to leave the DC before it is deleted, because GDI does not delete a
        // bitmap that is still selected.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 6 needs 18 bytes and takes 20, a
    // width of 7 needs 21 and takes 24.
    int Stride() const { return (width * 3 + 3) & ~3; }
    COLORREF At(int x, int y) const {
        const BYTE* p = bits + y * Stride() + x * 3;
        // A 24-bit bitmap stores blue, green, red, hence the reversed indices.
        return RGB(p[2], p[1], p[0]);
    }
    // The picture as rows of '.' (white) and '#' (anything else).
    std::string Rows() const {
        std::string out;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) out += At(x, y) == RGB(255, 255, 255) ? '.' : '#';
            out += '\n';
        }
        return out;
    }
    int width, height;
    // Initialised before the constructor body runs, which already needs the DC to create the
    // section.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old;
    BYTE* bits;
};

TEST(LineDrawTest, PensAreObjectsWithTheirLogPen) {
    HPEN pen = CreatePen(PS_DOT, 0, RGB(1, 2, 3));
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    LOGPEN logPen{};
    ASSERT_EQ(GetObjectA(pen, sizeof logPen, &logPen), static_cast<int>(sizeof logPen));
    EXPECT_EQ(logPen.lopnStyle, static_cast<UINT>(PS_DOT));
    // The pen was created with width 0 and reports 1.
    EXPECT_EQ(logPen.lopnWidth.x, 1);
    EXPECT_EQ(logPen.lopnColor, RGB(1, 2, 3));
    EXPECT_EQ(CreatePen(7, 1, 0), nullptr);  // styles nothing draws with
    ASSERT_EQ(GetObjectA(GetStockObject(WHITE_PEN), sizeof logPen, &logPen), static_cast<int>(sizeof logPen));
    EXPECT_EQ(logPen.lopnColor, RGB(255, 255, 255));
    EXPECT_TRUE(DeleteObject(pen));
}

TEST(LineDrawTest, LinesLeaveOutTheirEndPointAndMoveThePosition) {
    LineCanvas c(6, 4);
    POINT before{9, 9};
    EXPECT_TRUE(MoveToEx(c.dc, 0, 0, &before));
    EXPECT_EQ(before.x, 0);  // a new DC starts at (0, 0)
    EXPECT_TRUE(LineTo(c.dc, 5, 0));
    // Starts at (5, 0), the pixel the first line left out, so the corner is inked after all. Its
    // own end (5, 3) stays white in the last row.
    EXPECT_TRUE(LineTo(c.dc, 5, 3));
    EXPECT_TRUE(MoveToEx(c.dc, 0, 3, nullptr));
    EXPECT_TRUE(LineTo(c.dc, 3, 0));  // diagonal up-right
    EXPECT_EQ(c.Rows(),
              "######\n"
              "..#..#\n"
              ".#...#\n"
              "#.....\n");
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 0));  // the black stock pen
    MoveToEx(c.dc, 0, 0, &before);
    EXPECT_EQ(before.x, 3);
    EXPECT_EQ(before.y, 0);
}

TEST(LineDrawTest, DottedPolylineRunsItsPatternOnAcrossPoints) {
    LineCanvas c(7, 3);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(200, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, pen);
    // The path visits (0,0), (1,0), (2,0), (3,0), (3,1), (3,2), (4,2), (5,2), and every second
    // pixel is inked. A pattern restarted at each point would ink (3,0) and (3,2).
    const POINT points[] = {{0, 0}, {3, 0}, {3, 2}, {6, 2}};
    EXPECT_TRUE(Polyline(c.dc, points, 4));
    EXPECT_EQ(c.Rows(),
              "#.#....\n"
              "...#...\n"
              "....#..\n");
    EXPECT_EQ(c.At(2, 0), RGB(200, 0, 0));
    EXPECT_FALSE(Polyline(c.dc, points, 1));
    SelectObject(c.dc, old);
    DeleteObject(pen);
}

TEST(LineDrawTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    LineCanvas c(6, 5);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(c.dc, pen);
    HGDIOBJ oldBrush = SelectObject(c.dc, brush);
    // Right and bottom are exclusive: the outline runs along 1 and 4, which leaves 2 and 3 for the
    // brush.
    EXPECT_TRUE(Rectangle(c.dc, 1, 1, 5, 5));
    EXPECT_EQ(c.Rows(),
              "......\n"
              ".####.\n"
              ".####.\n"
              ".####.\n"
              ".####.\n");
    EXPECT_EQ(c.At(1, 1), RGB(0, 255, 0));
    EXPECT_EQ(c.At(4, 4), RGB(0, 255, 0));
    EXPECT_EQ(c.At(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(c.At(3, 3), RGB(255, 0, 0));
    // A null pen: the brush fills the whole rectangle.
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    EXPECT_TRUE(Rectangle(c.dc, 0, 0, 2, 1));
    EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.At(1, 0), RGB(255, 0, 0));
    SelectObject(c.dc, oldPen);
    SelectObject(c.dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(LineDrawTest, DcsWithoutASectionAndDeadHandlesDrawNothing) {
    HDC dc = CreateCompatibleDC(nullptr);  // the stock 1 x 1 monochrome bitmap
    EXPECT_FALSE(LineTo(dc, 3, 3));
    EXPECT_FALSE(Rectangle(dc, 0, 0, 3, 3));
    DeleteDC(dc);
    EXPECT_FALSE(MoveToEx(dc, 0, 0, nullptr));
    EXPECT_FALSE(LineTo(dc, 1, 1));
    LineCanvas c(4, 4);
    EXPECT_TRUE(MoveToEx(c.dc, -100000000, 2, nullptr));
    EXPECT_TRUE(LineTo(c.dc, 100000000, 2));  // far outside: no endless walk, nothing to see
}

}  // namespace
