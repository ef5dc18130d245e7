// The authoring build's half of Picture.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/pictures/base/Picture.h"

#include <algorithm>

#include "Sources/CObString.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"
