/*
 * Maps a pulled rectangle, or a single colour, in place through the subclass's MapPixels. Blit has
 * the source fill the rows before it maps them. Both paths copy the accepted value under the
 * parameter lock and map after releasing it, so a whole call works with one value even if the
 * parameters change meanwhile.
 */
#include "VeviVevade/color/tone/OneValueFilter.h"

#include "VeviVevade/color/tone/ColourRows.h"

HRESULT COneValueFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT COneValueFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                              unsigned char** maskRows) {
    if (PullFromSource(destX, destY, srcX, srcY, width, height, rows, maskRows) != S_OK) return S_FALSE;
    int32_t value;
    {
        auto lock = LockParameters();
        value = m_accepted.value;
    }
    const bool ok = colourrows::MapRows(destY, height, m_bStop, [&](int y) {
        if (rows != nullptr && width > 0) MapPixels(rows[y] + 3 * destX, width, value);
    });
    // A stop leaves the change flags as they are.
    if (!ok) return S_FALSE;
    ClearChangeFlags();
    return S_OK;
}

HRESULT COneValueFilter::TransformColor(ColorRGBA& color) {
    CVeviVevade::TransformColor(color);
    int32_t value;
    {
        auto lock = LockParameters();
        value = m_accepted.value;
    }
    unsigned char bgr[3] = {color.blue, color.green, color.red};
    MapPixels(bgr, 1, value);
    color.blue = bgr[0], color.green = bgr[1], color.red = bgr[2];
    return S_OK;
}
