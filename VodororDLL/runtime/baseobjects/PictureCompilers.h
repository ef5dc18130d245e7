#pragma once
// The picture compilers of the authoring build, as the sprite pictures hand
// themselves to them and the base objects compile their picture archives.
// The project compiler grows these classes.
#ifndef VODOROR_PLAYER
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/compiler/GammaAnim.h"

class CProgressDlg;
class ObjectPicture;
class CompileScreen;

// The 256-colour screen compiler: queues a picture with its palette weight.
class AlphaAnim {
public:
    // Reports to the dialog; none is allowed.
    explicit AlphaAnim(CProgressDlg* progress = nullptr);
    void AddPicture(ObjectPicture* picture, unsigned long weight);
    // Writes the screen archive at path; answers the length of its sprite
    // data.
    DWORD CompressCompile(const char* path, CompileScreen* screen);
};

// The quick compile.
#include "VodororDLL/compiler/BetaAnim.h"

#endif
