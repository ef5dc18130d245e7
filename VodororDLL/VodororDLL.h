#pragma once
// The engine's flat C interface: what a host program calls, under plain C
// names, to load a compiled project, run it in an engine window, unload it,
// and drive objects, texts, language and logging on its running pages.  The
// authoring library also enumerates a loaded project and saves it
// (VodororDLLAuthoring.h); the player library leaves those functions out.  Engine objects cross the
// interface as opaque handles, created and destroyed only by these calls.  A
// null handle makes a call do nothing and answer null, 0 or -1.
//
// The object functions (VodororCreateActiveObject and the rest) are declared
// in VodororDLL/runtime/screens/ObjectFunctions.h, the DIB group in
// VodororDLL/DibExports.h.
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/DibExports.h"
#include "VodororDLL/runtime/screens/ObjectFunctions.h"

class AniWindow;
class BaseObject;
class DynaPage;
class Font;
class FrameCtrl;
class Node;
class LiveScreen;
class TextObject;

extern "C" {

// Loads the compiled project `file` (found as given, else in the settings'
// "QuickRead" then "Data" folders).  `application` names the section of the
// identification file the settings start from (null: none).  Colour mode 0
// or 1 becomes the project's default; other values keep the archived one.
// Null when the file is found nowhere or the project lock is held; archive
// errors throw to the caller.
Project* VodororLoad(const char* application, const char* file, int colorMode);
// Runs the project from `firstPage` (null: its default first page) until its
// main page is gone; the code of the last turn, -1 for a null project.
int VodororRun(Project* project, AniWindow* window, const char* firstPage, const char* parameter);
void VodororUnload(Project* project);

// Deletes a picture made by VodororCreatePDibPicture (null: nothing).
void VodororKillPDibPicture(PDibPicture* picture);

ActiveObject* VodororGetObjectAt(Project* project, int x, int y);
TextObject* VodororGetTextAt(Project* project, int x, int y);
Font* VodororGetFont(Project* project, const char* name);
// A text object on the page's screen; alignment 0 left, 1 centred, 2 right,
// any other value null.
TextObject* VodororCreateTextObject(Page* page, Font* font, const char* text, int x, int y, int alignment,
                                    int zOrder);
void VodororKillTextObject(TextObject* text);
// Alignment 1 centred, 2 right, any other value left.
void VodororSetText(TextObject* object, const char* text, int x, int y, int alignment);
HPALETTE VodororGetHPal(Project* project);
// Seeds the engine's random generator with the clock.
void VodororSrand();
// By the code's first letter, either case: D 6, F 1, G 2, I 3, P 5, S 4,
// X -1, anything else 0.
void VodororSetLanguage(const char* code);
void VodororEnableLogging(HINSTANCE module);


}  // extern "C"
