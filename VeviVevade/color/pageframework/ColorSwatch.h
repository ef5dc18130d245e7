#pragma once
// ColorSwatch: the small picture in which a settings page shows one of its
// colours.  The page asks its engine page for a filtered picture over a
// 72 x 15 source of the colour (0, 36, 255) and links a private RGB colour
// filter ("QVFilter.RGBColor") to it as the picture's chain of one; an
// update gives that filter the percentages that shift the source colour to
// the page's colour and recalculates the picture.  The swatch shows what the
// filter makes of the source (its integer steps), not the colour itself.
//
// Ownership: the swatch holds one reference on the filter's parameter face
// from Open to Close (or its destruction).  The picture is the project's:
// Close deletes it through the page objects, which the page owns and which
// outlive the swatch's open time.  Thread rules: the engine's page thread.
#include <string>

#include "Interfaces/AnimFilter.h"
#include "Interfaces/AnimPageServices.h"
#include "VeviVevade/color/pageframework/ColorPicker.h"

class ColorSwatch {
public:
    ColorSwatch() = default;
    ~ColorSwatch();
    ColorSwatch(const ColorSwatch&) = delete;
    ColorSwatch& operator=(const ColorSwatch&) = delete;

    // PictureCreate(picture, source), then the private filter created by its
    // ProgID and linked to the picture at both ends.  When the filter cannot
    // be made or has no parameter face the swatch stays without one and its
    // updates do nothing.
    void Open(IAnimPageObjects* objects, const char* picture, const char* source);
    // When the swatch has its filter: the text of SwatchText to the filter
    // (flag 1) and the picture recalculated.
    void Update(const PageColor& color);
    // Unlinks and releases the filter, then deletes the picture.
    void Close();

    bool HasFilter() const { return m_pParameters != nullptr; }

    // "Blue=%d, Red=%d, Green=%d": the percentages that take the source
    // colour (0, 36, 255) to the colour, truncated toward zero.
    static std::string SwatchText(const PageColor& color);

private:
    void ReleaseFilter();

    IAnimPageObjects* m_pObjects = nullptr;  // not owned
    IAnimFilterParameter* m_pParameters = nullptr;
    std::string m_strPicture;
};
