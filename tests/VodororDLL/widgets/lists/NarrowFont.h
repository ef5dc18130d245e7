#pragma once
// A picture font for the list tests with every printable character one
// pixel wide (ascent 12, descent 4): a text's width is its length.
#include <memory>
#include <string>

#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"

namespace listtest {

class NarrowFont {
public:
    NarrowFont() {
        for (int c = 0x20; c < 0x7F; ++c) {
            auto* letter =
                new ObjectPicture(nullptr, (std::string("p") + static_cast<char>(c)).c_str(), "l.bmp", nullptr);
            letter->SetPicGeometry(0, 0, 0, 0, 1, 1);
            base.AddPicture(letter);
        }
        font = std::make_unique<Font>(&base, "narrow", "p", 0, 12, 4, 16);
    }
    BaseObject base;
    std::unique_ptr<Font> font;
};

}  // namespace listtest
