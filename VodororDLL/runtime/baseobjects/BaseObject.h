#pragma once
// A named group of pictures, frame controls and motion paths that pages
// show through active objects; a base object without a name belongs to the
// whole project.  The project archive holds the geometry and scripts; the
// true-colour pixel data comes from the object's own picture archive
// ("<file name>.WYC"), loaded when the first true-colour screen that uses
// the object is activated and released when the last one lets it go.
#include <cstdint>
#include <vector>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/MapStringToPtr.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/compiler/Parse.h"

class AlphaAnim;
class BetaAnim;
class CProgressDlg;
class FrameCtrl;
class GammaAnim;
class IPath;
class LiveScreen;
class ObjectPicture;
class Project;
class SoundServer;

class BaseObject : public DObject {
    DECLARE_SERIAL(BaseObject)
public:
    static short sm_versionBaseObject;

    explicit BaseObject(const char* name = nullptr);
    ~BaseObject() override;
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    void Serialize(CArchive& ar) override;

    // Loads the pixel data for a true-colour screen: counts the screen, and
    // the first one reads "<file name>.WYC" found along the project's search
    // paths (a missing file leaves the pictures without data).  An archive
    // that cannot be read or is damaged (after the picture archive reader's
    // own message) throws CompanionArchiveException naming it; the failed
    // screen is not counted and no picture keeps data.
    void Load(Project* project);
    // Lets one true-colour screen's hold go; the last one releases the data.
    // Never loaded by a true-colour screen: the pictures' data is released.
    void Unload();
    // Hands the cursor to every picture in list order; each takes its rows
    // (up to `end`) and advances the cursor.
    void LoadData(LiveScreen* screen, int trueColour, unsigned char** cursor, const unsigned char* end);
    void CollectSounds(SoundServer* server);

    // Lookups by name; null when absent.
    ObjectPicture* Pic(const char* name);
    FrameCtrl* Frames(const char* name);
    IPath* Paths(const char* name);
    // 1 when the object has a name equal to `name` byte for byte.
    int IsNamed(const char* name) const;
    // The object's name; null for a base object of the whole project.
    const char* GetName() const;
    void SaveMemory() { m_ScriptName.Empty(); }

    short GetLoadCounter() const { return m_sLoadCounter; }
    // Non-zero while the picture archive's data is held.
    int IsDataLoaded() const { return m_dwSpriteCommitted != 0 ? 1 : 0; }
    CObList* GetPictures() { return &m_Pictures; }

    // The file name of the picture archive without extension; "" without one.
    const char* GetFileName() const;

    const char* GetScriptName() const { return m_ScriptName; }
    // The setters copy the text.
    void SetName(const CObString* name);
    void SetFileName(const CObString* name);
    void SetScriptName(const CObString* name);
    void SetJPegQuality(short quality) { m_sJPegQuality = quality; }
    short GetJPegQuality() const { return m_sJPegQuality; }
    void SetUndoAntialiasing(int on) { m_nUndoAntialiasing = on; }
    int GetUndoAntialiasing() const { return m_nUndoAntialiasing; }
    DWORD GetDatSize() const { return m_dwDatSize; }

    // Take the element over and enter it under its name.
    void AddPicture(ObjectPicture* picture);
    void AddFrameCtrl(FrameCtrl* frameCtrl);
    void AddPath(IPath* path);
    // References to the old element become the new one, which takes its
    // place in the list and the map; the old one is deleted.
    void ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl);
    void ReplacePath(IPath* oldPath, IPath* newPath);
    void KillAllFrameCtrls();
    int GetNumOfFrameCtrls() const { return static_cast<int>(m_FrameCtrls.GetCount()); }
    // The frame controls in the order added.
    CObList* GetFrameCtrls() { return &m_FrameCtrls; }
    void KillAllPaths();
    // Resolves the frame controls' references by name.
    void SetFrameCtrls();
    // Hand every picture to a picture compiler, in list order.
    void Add2AlphaAnim(AlphaAnim* anim);
    void Add2BetaAnim(BetaAnim* anim);
    void Add2GammaAnim(GammaAnim* anim);

    // The project whose search paths CompileScript looks along; the script
    // compiler sets it.
    void SetProject(Project* project) { m_pProject = project; }
    // Compile the picture archive "<directory>\<file name>.WYC" from the
    // pictures (Compile16M), or only read its content size from the archive
    // there (QuickCompile); the size is kept as the object's data size.  A
    // directory that already ends in a backslash gets none added.  The
    // dialog may be null; the project is not used.
    void Compile16M(CProgressDlg* progress, const char* directory, Project* project);
    void QuickCompile(CProgressDlg* progress, const char* directory, Project* project);
    // Parses the object's sequence script, found along the project's search
    // paths, into the object.  The all-zero record without a script name or
    // when the parse succeeds; the parser's error record after a parse
    // error, traced and, in console mode, printed on standard output.  A
    // script that is not found (or no project to look in): a message box,
    // then CUserException.  Dialog mode sends the parser's own messages to
    // message boxes and prints nothing; console mode sends them to standard
    // output.
    Parse::PARSEERROR CompileScript(bool dialogMode);
    void Store(CArchive& ar);

private:
    // Makes room for `size` bytes of sprite data; 0 answers the buffer.
    unsigned char* AllocSpriteBuf(DWORD size);
    void DeallocSpriteBuf();
    void UnloadPictures();
    void KillPictures();

    CObList m_Pictures{10};
    CObList m_FrameCtrls{10};
    Project* m_pProject = nullptr;
    CObString* m_pName = nullptr;
    CObString* m_pFileName = nullptr;
    CMapStringToPtr m_PicMap{10};
    CMapStringToPtr m_FrameCtrlMap{10};
    CObList m_Paths{10};
    DWORD m_dwDatSize = 0;
    // Plain owned memory: reservation and commitment are its size and
    // whether it currently holds data.
    std::vector<unsigned char> m_SpriteBuf;
    DWORD m_dwSpriteReserved = 0;
    DWORD m_dwSpriteCommitted = 0;
    short m_sLoadCounter = 0;
    short m_sJPegQuality = -1;
    CObString m_ScriptName;
    int m_nUndoAntialiasing = 0;
    CMapStringToPtr m_PathMap{10};
};
