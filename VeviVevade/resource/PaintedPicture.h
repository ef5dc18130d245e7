#pragma once
// What the build-time painters of the server's resource (the filter icons,
// the settings pages' pictures) share: a painted picture, given as 24-bit
// rows and an 8-bit mask (0 where the picture shows, 255 around it), both
// bottom-up with rows padded to 4 bytes, encoded as a picture stream of the
// picture box.  Plain functions; no state.
#include <vector>

std::vector<unsigned char> EncodePaintedPicture(int width, int height, const std::vector<unsigned char>& pictureRows,
                                                const std::vector<unsigned char>& maskRows, int hotX, int hotY);
