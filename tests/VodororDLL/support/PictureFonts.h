#pragma once
// Picture fonts made by a test: letters are opaque one-colour blocks of a
// base object (true colour, no mask), with the size, hotspot and advance the
// test gives.  A whole-pixel font names its letters prefix + character; a
// quarter-pixel font has four phase variants per character (prefix + two hex
// digits + phase), its advances counted in quarter pixels, and always a
// blank (which makes the font a quarter-pixel one).
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"

namespace testing_fonts {

struct Letter {
    char c;
    int width;
    int height;
    int hotX;  // from the glyph's left edge to the pen
    int hotY;  // rows below the baseline
    int advance;
    int blue = -1;  // the letter's blue (-1: the rig's colour)
};

class PictureFontRig {
public:
    explicit PictureFontRig(bool quarterPixels, unsigned char red = 200, unsigned char green = 0,
                            unsigned char blue = 0)
        : quarter_(quarterPixels), colour_{blue, green, red} {
        if (quarter_) Add({' ', 0, 0, 0, 0, 16});
    }

    // Enters the letter (all four phases for a quarter-pixel font).  A
    // quarter-pixel font's blank can be entered again: the last one counts.
    PictureFontRig& Add(const Letter& letter) {
        if (!quarter_) {
            Picture(std::string("g") + letter.c, letter);
            return *this;
        }
        for (int phase = 0; phase < 4; ++phase) {
            char suffix[8];
            std::snprintf(suffix, sizeof suffix, "%02x%d", static_cast<unsigned char>(letter.c), phase);
            Picture(std::string("g") + suffix, letter);
        }
        return *this;
    }

    // The font over the letters entered so far (the rig keeps it).
    Font* MakeFont() {
        fonts_.push_back(std::make_unique<Font>(&base_, "test", "g", 0, 10, 3, 14));
        return fonts_.back().get();
    }

private:
    void Picture(const std::string& name, const Letter& letter) {
        auto* picture = new ObjectPicture(nullptr, name.c_str(), "glyph.bmp", nullptr);
        picture->SetPicGeometry(static_cast<short>(letter.width), static_cast<short>(letter.height),
                                static_cast<short>(letter.hotX), static_cast<short>(letter.hotY),
                                static_cast<short>(letter.advance), 14);
        std::vector<unsigned char>& rows = buffers_.emplace_back();
        unsigned char colour[3] = {colour_[0], colour_[1], colour_[2]};
        if (letter.blue >= 0) colour[0] = static_cast<unsigned char>(letter.blue);
        for (int i = 0; i < letter.width * letter.height; ++i) rows.insert(rows.end(), colour, colour + 3);
        unsigned char* cursor = rows.data();
        picture->LoadData(nullptr, 1, &cursor, rows.data() + rows.size());
        base_.AddPicture(picture);  // the base object owns its letters
    }

    bool quarter_;
    unsigned char colour_[3];
    std::list<std::vector<unsigned char>> buffers_;  // the letters' rows
    BaseObject base_;
    std::vector<std::unique_ptr<Font>> fonts_;
};

// Letters for the printable characters, each one pixel wide and high on the
// baseline, advancing one pixel, its blue its code: in a whole-pixel font
// the bottom row of a text's picture spells the text (DrawnText).
inline void AddCodeLetters(PictureFontRig& rig) {
    for (int c = 0x20; c < 0x7F; ++c) rig.Add({static_cast<char>(c), 1, 1, 0, 0, 1, c});
}

// The text a code-letter picture shows along its bottom row (empty for no
// picture and for the 1 x 1 picture of an empty text; a transparent pixel
// reads as '_').
inline std::string DrawnText(const PDibPicture* picture) {
    std::string text;
    if (picture == nullptr) return text;
    if (picture->GetXSize() == 1 && picture->GetYSize() == 1 && *picture->GetMaskRow(0, 0) == 255) return text;
    for (int x = 0; x < picture->GetXSize(); ++x) {
        const unsigned char* mask = picture->GetMaskRow(0, x);
        text += mask != nullptr && *mask == 255 ? '_' : static_cast<char>(picture->GetDataRow(0, x)[0]);
    }
    return text;
}

}  // namespace testing_fonts
