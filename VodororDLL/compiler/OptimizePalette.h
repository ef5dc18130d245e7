#pragma once
// Palette optimisation for true-colour pictures (authoring build).
//
// The histogram is a grid of 16 x 16 x 16 cubes, one per combination of the
// upper four bits of red, green and blue.  `CreatePalette` merges
// neighbouring cubes pairwise, always the cheapest pair first, until no more
// than the wanted number remain, and writes each cube's mean colour into the
// palette.  The nearest palette entry of a colour is then found through a
// short list of candidates per cell, built when the cell is first searched.
// Colours may be added while pictures are mapped (`AddColor`).
//
// Distances are w(dr) + w(dg) + w(db) with w(d) = min(d * d, 10000).
//
// Calling order: construct; `AddPicture` as often as needed; `CreatePalette`;
// then any number of `GetNearestColor` and `AddColor`.  One thread; the
// optimiser does not own the palette it writes.
#include <cstdint>
#include <vector>

#include "Platform/win32/GdiTypes.h"

// Reports progress as done out of total; a result other than 0 asks the job
// to stop.
typedef int (*ProgressCallback)(void* context, int done, int total);

class OptimizePalette {
public:
    struct ColorCube {
        // Pixels in the cube (after merges: in every cube merged into it).
        // 64 bits: merged cubes may gather more than 2^32 pixels.
        std::uint64_t count;
        // Mean colour, (sum + count / 2) / count per channel.
        std::uint8_t avgR, avgG, avgB;
        // The cell's coordinates, 0..15.
        std::int8_t r16, g16, b16;
        // Index into `deltatab` of the neighbour this cube would merge with;
        // -1 for none.
        std::int8_t dir;
        // Cost of that merge; kNoWeight for an empty cube or one without a
        // neighbour.
        std::uint64_t weight;
        std::uint64_t sumR, sumG, sumB;
        // The weight list: the following cube, and the link pointing at this
        // one (null while the cube is not in the list).
        ColorCube* next;
        ColorCube** prevLink;
    };

    // The candidate list of one cell: palette indices, in list order, of the
    // entries that can be nearest to some colour of the cell.  `bound` is the
    // least "greatest distance" of an entry to the cell: entries whose least
    // distance exceeds it are never nearest.
    struct CubicSearch {
        int count;
        int bound;
        unsigned char index[256];
    };

    struct CharTriple {
        signed char r, g, b;
    };

    static constexpr std::uint64_t kNoWeight = ~std::uint64_t{0};
    // No cube holds more pixels than this (before merges).
    static constexpr std::uint64_t kCubeCap = 7680000;

    // The 124 offsets with every component in -2..2 but (0, 0, 0), shortest
    // first (the order breaks ties), and for each the index of its opposite.
    static const CharTriple deltatab[124];
    static const signed char invIndexDeltatab[124];
    // w(d) for d = -255..255, addressed through the middle entry.
    static const int* const _weights;

    // An empty histogram.
    OptimizePalette();
    // An empty histogram with the callback; unless an allocation failed, the
    // picture added with weight 1 and, unless that was cancelled, the palette
    // written to `out` (`addedColors` cleared first).
    OptimizePalette(BITMAPINFOHEADER* pic, RGBQUAD* out, int wanted, ProgressCallback cb, void* context,
                    HDC dc, int reserved);
    ~OptimizePalette();
    OptimizePalette(const OptimizePalette&) = delete;
    OptimizePalette& operator=(const OptimizePalette&) = delete;

    // Every pixel of a bottom-up 24-bit packed DIB, each counted `weight`
    // times.  A top-down picture adds nothing.
    void AddPicture(BITMAPINFOHEADER* pic, unsigned long weight);
    // n pixels of one colour.
    void AddPicture(unsigned char r, unsigned char g, unsigned char b, unsigned long n);
    // Merges down to at most `wanted` colours and writes the 256-entry
    // palette into `out`: the optimised colours from entry reserved / 2 (or,
    // for a palette device, half its reserved entries) on, the colours of
    // `addedColors` elsewhere, and the device's reserved entries when `dc`
    // has a palette.  A later call merges the existing cubes further.
    void CreatePalette(RGBQUAD* out, HDC dc, int wanted, int reserved);
    // The nearest palette entry of a colour (channels 0..255); its distance
    // into *dist.  On equal distance the candidate nearer the end of the
    // cell's list wins.
    int GetNearestColor(int r, int g, int b, int* dist);
    // Registers outPalette[index] as a new colour: the candidate lists that
    // exist take it in.
    void AddColor(int index);

    // Builds and stores the candidate list of a cell (the screen compiler
    // searches the lists itself); null, with `failed` set, when it cannot be
    // allocated.
    CubicSearch* BuildColorList(int r16, int g16, int b16);

    int failed = 0;
    int cancelled = 0;
    // Per red cell, 256 cubes indexed g16 * 16 + b16.
    ColorCube* planes[16] = {};
    // Non-empty cubes in ascending weight as each stood when it was inserted.
    ColorCube* listHead = nullptr;
    // Cubes in the list; -1 until the first CreatePalette built the cubes.
    int listCount = -1;
    // Candidate list per cell r16 * 256 + g16 * 16 + b16; null until built.
    CubicSearch* colorLists[4096] = {};
    // The palette of the last CreatePalette; the searches read it.
    RGBQUAD* outPalette = nullptr;
    // Entries reserved at each end of the palette.
    int reservedHalf = 0;
    ProgressCallback progress = nullptr;
    void* progressContext = nullptr;
    // biHeight of the last picture added: the unit of progress.
    int rows = 0;
    // The device of the last CreatePalette; when set, its reserved entries
    // take part in the searches.
    HDC hdc = nullptr;
    // Each colour placed by AddColor, at its index; the rest zero.
    RGBQUAD addedColors[256] = {};
    int addedCount = 0;

private:
    void Init();
    ColorCube* Cube(int r16, int g16, int b16);
    ColorCube* DeltaCube(int r16, int g16, int b16, int j);
    void CalcWeight(ColorCube* c);
    void PutInList(ColorCube* c);
    void CutOutofList(ColorCube* c);
    // The partner of a list head without a neighbour: the non-empty cube
    // with the nearest mean colour over the whole grid.
    ColorCube* NearestCube(ColorCube* c);
    // The entries the searches consider, in list order; their number.
    int ConsideredEntries(unsigned char* entries) const;
    // The nearest considered entry without a candidate list.
    int LinearSearch(int r, int g, int b, int* dist);
    // Calls the callback; true (and `cancelled` set) when it asks to stop.
    bool Report(int done, int total);

    // First optimised entry as the palette was laid out (the device's half
    // for a palette device).
    int m_firstEntry = 0;
    // Optimised entries written by the last CreatePalette.
    int m_written = 0;
    // The weight list cut into runs of consecutive cubes, each with an upper
    // bound of its cubes' weights, so that an insertion passes whole runs of
    // lighter cubes at once.  Runs are linked in list order.
    struct Run {
        ColorCube* first;
        int count;
        int prev, next;
        std::uint64_t maxWeight;
    };
    static int CubeIndex(const ColorCube* c) { return (c->r16 << 8) | (c->g16 << 4) | c->b16; }
    int NewRun(ColorCube* first, int count, std::uint64_t maxWeight, int after);
    void SplitRun(int run);
    std::vector<Run> m_runs;
    std::vector<int> m_freeRuns;
    int m_firstRun = -1;
    int m_lastRun = -1;
    std::int16_t m_runOf[4096] = {};
    // The last search through a candidate list: colour (r << 16 | g << 8 |
    // b, -1 for none), answer and distance.
    int m_lastKey = -1;
    int m_lastAnswer = 0;
    int m_lastDist = 0;
};

// A new 8-bit DIB (global memory block) of the 24-bit packed DIB `src`
// mapped to the optimiser's palette (236 colours, 20 reserved) without
// dithering; null when a block cannot be locked or made.
void* NearestColorUsingPalette(void* src, OptimizePalette* opt);

// Places colour (r, g, b) at entry count + 10 of all three palettes, answers
// that entry in `index`, counts it and registers it with the optimiser.
// `unused` is not read.
void AddColorHelper(RGBQUAD* pal, RGBQUAD* pal2, RGBQUAD* pal3, int r, int g, int b, int unused, int& count,
                    OptimizePalette* opt, int& index);
