#pragma once
// The picture compilers of the authoring build, as the sprite pictures hand
// themselves to them and the base objects compile their picture archives.
// The project compiler grows these classes.
#ifndef VODOROR_PLAYER
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/compiler/GammaAnim.h"

class CProgressDlg;
class ObjectPicture;

// The 256-colour screen compiler: queues a picture with its palette weight.
class AlphaAnim {
public:
    void AddPicture(ObjectPicture* picture, unsigned long weight);
};

// The quick compiler that computes picture geometry.
class BetaAnim {
public:
    // Reports to the dialog; none is allowed.
    explicit BetaAnim(CProgressDlg* progress);
    void AddPicture(ObjectPicture* picture);
    // The first 4 bytes of path + ".WYC" (the archive's content size); 0
    // when the file cannot be opened or is shorter.
    DWORD QuickCompile3(const char* path);

    // ---- What the project's compile steps call (not built yet; stand-ins:
    // tests/VodororDLL/doubles/PictureCompilersDouble.cpp) -------------------
    // Reads the geometry cache (path + ".PIN") into the pictures.
    void QuickCompile(const char* path);
    // Writes the geometry cache (path + ".PIN") anew.
    void QuickCompile1(const char* path);
};

#endif
