#pragma once
// The loaded (or, in the authoring build, the compiled) presentation: the
// compiled page definitions, the base objects with their pictures, the
// picture pool, fonts, text fields, cursors, bubbles, localised strings,
// page-class libraries, search paths and the project's own memory pool.
//
// A project is read from and written to a project archive by Serialize.  The
// archive comes in two kinds with one item order: CAR, where every name is a
// CObString object, and CAS, the compact kind the player loads, where names
// go through the archive's StringPool and authoring-only items are left out.
// Versions 16 to 20 are read; 20 is written.
//
// A project may be the slave of a master: lookups fall back from the slave
// to its master, and while a slave is attached the master's lists also hold
// the slave's elements (the same pointers; each stays owned by the project
// that loaded it).  Project::Run repeats the main page's turn until no main
// page is left.
//
// Projects are created only through EObject::operator new (directly or by
// archive creation), so that each has a memory pool of its own.
#include <list>
#include <map>
#include <string>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"
#include "Platform/mfc/SyncObjects.h"
#include "Platform/ui/Window.h"
#include "Platform/win32/GdiTypes.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/CObString.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/project/EObject.h"

class ActiveObject;
class AniWindow;
class BaseObject;
class Bubble;
class CompileScreen;
struct CompanionProblem;
class CProgressDlg;
class DynaCursor;
class DynaLib;
class DynaPage;
class FilePath;
class Font;
class FrameCtrl;
class LiveScreen;
class LocString;
class MemoryPool;
class Node;
class ObjectPicture;
class Page;
class Picture;
class SoundServer;
class StringPool;
class TextField;
class TextObject;

class Project : public EObject {
    DECLARE_SERIAL(Project)
public:
    // The colour mode of screens: 0 screens with a 256-colour palette, 1
    // true-colour screens.
    enum ColorMode { kColor256 = 0, kColor16M = 1 };

    Project();
    ~Project() override;
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    // ---- Archive -----------------------------------------------------------

    void Serialize(CArchive& ar) override;

    // The archive schema; -1 at the start of every archive (SerialInit).
    static short sm_versionProject;
    static constexpr short kCurrentVersion = 20;
    static constexpr short kOldestVersion = 16;

    int IsCAS() { return m_bCAS; }
    StringPool* GetStringPool() { return m_pStringPool; }
    MemoryPool* GetMemoryPool() { return m_pMemoryPool; }

    // The project being read or written; null outside archive work.
    static Project* GetCurrentProject() { return sm_pProject; }
    static void SetCurrentProject(Project* project) { sm_pProject = project; }

    const char* GetName() const;
    void SetName(const char* name);
    // Replaces and frees the previous first page name; null clears it.
    void SetFirstPage(const char* name);
    const char* GetFirstPage() const;
    void SetCookie(void* cookie) { m_pCookie = cookie; }
    void* GetCookie() { return m_pCookie; }
    void SetColorMode(ColorMode mode) { m_DefaultColorMode = mode; }
    ColorMode GetColorMode() const { return m_ColorMode; }
    ColorMode GetDefaultColorMode() const { return m_DefaultColorMode; }
    // The palette handle: always null.
    HPALETTE GetHPal() { return nullptr; }

    CObList* GetFontListPtr() { return &m_Fonts; }
    std::list<BaseObject*>* GetCollectionListPtr() { return &m_BaseObjects; }
    std::multimap<std::string, LocString*>* GetLocStringListPtr() { return &m_LocStrings; }

    void Store(CArchive& ar);
    void SetFilename(const char* name);
    const char* GetScriptName() const { return m_FileName; }
    void SetDestDir(const char* dir);
    const char* GetDestDir() const { return m_DestDir; }
    void SetSourceFileName(const char* name);
    // Null when unset.
    const char* GetSourceFileName() const;
    short GetJPegQuality() const { return m_nJPegQuality; }
    void SetJPegQuality(short quality) { m_nJPegQuality = quality; }
    int GetUndoAntialiasing() const { return m_bUndoAntialiasing; }
    void SetUndoAntialiasing(int on) { m_bUndoAntialiasing = on; }

    // The compiler's adders: each appends to this project's list and, when a
    // master exists, to the master's too.
    void AddPage(DynaPage* page);
    void AddFont(Font* font);
    void AddTextField(TextField* field);
    void AddCursor(DynaCursor* cursor);
    void AddBubble(Bubble* bubble);
    void AddBaseObject(BaseObject* object);
    void RemoveBaseObject(BaseObject* object);
    // Removes the page of that name from this project and the master, and
    // deletes it.
    void RemovePage(const char* name);
    void AddStringFile(const char* name);
    // One library entry: player library file, authoring library file, paired
    // player name, paired authoring name.  Loads the authoring file.
    void AddLibrary(const char* playerFile, const char* authoringFile, const char* pairedPlayer,
                    const char* pairedAuthoring);
    void AddLibrary16(const char* name);
    CObList* GetStringFiles() { return m_pStringFiles; }
    CObList* GetAuthoringLibraryFiles() { return &m_AuthoringLibFiles; }
    CObList* GetPairedAuthoringNames() { return &m_PairedAuthoringNames; }

    // ---- Saving, compiling and enumeration (the compiler and the authoring
    // tools, through the C interface) ----------------------------------------
    // Writes the CAR archive under the path (null or "": the destination
    // directory followed by the file name) and, unless the path ends in
    // ".boc", the CAS archive next to it: a path ending in ".car" (any case)
    // with its last character replaced by "s", any other with ".cas"
    // appended.  File errors are CFileException; a failed reload is a message
    // box and CUserException; a held project lock a message box and
    // CLockException.  The CAR archive stays in every case.
    void Save(const char* path);
    // Prepares a loaded project for writing as CAS: resolves what the player
    // holds by pointer, and sets the CAS form.
    void SaveMemory();
    // The compile steps of the project, with the progress dialog (null in
    // console mode) into the path (null: the destination directory; a path
    // given becomes the destination directory).  1 when done, 0 when the
    // user cancelled a selection dialog.
    int Compile(CProgressDlg* dialog, const char* path);
    // Cursors over the base objects, pictures, frame controls, nodes and
    // pages: each answers null at its end and starts over on the next call.
    // A name answered stays valid until the next call of the same cursor.
    const char* GetNextBaseObject();
    BaseObject* GetNextBaseObjectPointer();
    const char* GetNextPicture(LiveScreen* screen);
    const char* GetNextPicture(BaseObject* object);
    const char* GetNextFrameCtrl(LiveScreen* screen);
    const char* GetNextFrameCtrl(BaseObject* object);
    FrameCtrl* GetNextFrameCtrlPointer(BaseObject* object);
    Node* GetNextNode(FrameCtrl* frameCtrl);
    const char* GetNextPage();
    DynaPage* GetNextPagePointer();
    CObList* GetPlayerLibraryFiles() { return &m_PlayerLibFiles; }
    CObList* GetPairedPlayerNames() { return &m_PairedPlayerNames; }
    CObList* GetLibrary16Names() { return &m_Library16Names; }
    CObList* GetPages() { return &m_Pages; }
    CObList* GetLibraries() { return &m_Libraries; }
    CObList* GetCursors() { return &m_Cursors; }
    CObList* GetTextFields() { return &m_TextFields; }
    CObList* GetBubbles() { return &m_Bubbles; }
    // Pictures of archives older than version 18; null otherwise.
    CObList* GetOldPictures() { return m_pOldPictures; }
    FilePath* GetFilePath() { return m_pFilePath; }
    // The folder of the project file being read or compiled, where its
    // page-class libraries are looked for first (DynaLib).  Reading an
    // archive from a file sets it; the compiler sets it from its input file.
    // Only an absolute folder is searched.
    void SetProjectFolder(const char* folder) { m_ProjectFolder = folder != nullptr ? folder : ""; }
    const char* GetProjectFolder() const { return m_ProjectFolder; }

    // ---- Running -----------------------------------------------------------

    // Creates the main page (firstPage, else the stored first page name) and
    // repeats its turn until the main-page slot is null.  -1 without a first
    // page or when the page cannot be created; otherwise the last turn's
    // result, or the code of a Page::Exception of kind 0 (window destroyed).
    int Run(AniWindow* window, const char* firstPage, const char* parameter);

    void Abort() { m_bAborted = 1; }
    void ClearAbort() { m_bAborted = 0; }
    int IsAborted() const { return m_bAborted; }

    void SetWindowHandle(HWND window) { m_hWnd = window; }
    // The mouse position in client coordinates, sampled once per cycle.
    void GetMousePos(POINT* point);
    // Marks the mouse position stale and runs one cycle of the main screen:
    // 1, or 0 without a main screen.
    int AnimationCycle(HWND window, unsigned long time);
    void Redraw(HWND window);
    void ScreenUpdates(int on) { m_nScreenUpdates = on; }
    int GetScreenUpdates() const { return m_nScreenUpdates; }
    void SetSound(int on) { m_nSoundEnabled = on; }
    int IsSoundEnabled() const { return m_nSoundEnabled; }

    ActiveObject* GetObjectAt(int x, int y);
    TextObject* GetTextAt(int x, int y);

    // The top master's main page, and its screen.
    Page* GetMainPage();
    LiveScreen* GetMainScreen();

    // Creates and activates a page's drawing screen.  `mode`: 0 the default
    // colour mode, 1 256 colours, 2 true colour.  Failure: a message box and
    // CUserException.
    LiveScreen* ActivateScreen(CObList* objects, const char* screenName, long width, long height, int mode, Page* page,
                               SoundServer* sounds);
    void LoadBaseObjects(LiveScreen* screen, BaseObject* object, CObList* objects);
    void UnloadBaseObjects(LiveScreen* screen, BaseObject* object, CObList* objects);
    // The top master's sound set, created on first use.
    SoundServer* GetSoundServer();

    // The scratch buffer shared by the project's pictures.
    void* GetDatBuf(unsigned long size);
    void SetADatLen(unsigned long length);

    // ---- Lookups (null when nothing matches) -------------------------------

    DynaPage* GetPage(const char* name);
    BaseObject* GetBaseObject(const char* name);
    BaseObject* Baseobjects(const char* name) { return GetBaseObject(name); }
    Font* SearchFont(const char* name);
    Bubble* SearchBubble(const char* name);
    TextField* SearchTextField(const char* name);
    DynaCursor* GetCursor(const char* name);
    LocString* GetLocString(const char* name);
    Picture* Pic(const char* name, LiveScreen* screen, int screensOnly = 0);
    FrameCtrl* Frames(const char* name, LiveScreen* screen);
    PageConstructor GetPageConstructor(const char* className);
    HICON LoadIconA(const char* name);

    // 0 with the found path, -1 when the name is found nowhere.
    int SearchFile(const char* name, CString& found);
    // The first archive the pages will read beside this one (a base
    // object's pictures, a page's screen; CompanionArchives.h) that is
    // missing, cannot be opened for reading or is empty; none when all are
    // there.
    CompanionProblem FindCompanionProblem();
    CString GetFirstFilePath();
    void AddFilePath(const char* dir);
    CString StripFilePath(const char* fileName);

    // ---- Pools and slaves --------------------------------------------------

    void AddPicture(Picture* picture);
    // Null is ignored.
    void RemovePicture(Picture* picture);
    void AddString(LocString* string);
    std::multimap<std::string, Picture*>* GetPicturePool() { return &m_Pictures; }

    Project* GetMasterProject() { return m_pMaster; }
    void Add2MasterProject(Project* master);
    void AddSlaveProject(Project* slave);
    void RemoveSlaveProject(Project* slave);

    // The process-wide project lock, taken without waiting: 1 when taken, 0
    // when it was already held.
    static int LockProject();
    static void UnlockProject();
    static void AssertPictureIsUnused(Picture* picture);

private:
    // Sets the archive form directly, for the engine's tests.
    friend struct ProjectTestAccess;

    // Appends the element (null is ignored) to the list of this project and,
    // when a master exists, to the master's.
    void AddToLists(CObList Project::*list, CObject* element);

    // ---- Compile steps, saving and enumeration state -------------------
    using CompileScreenList = CList<CompileScreen*, CompileScreen*>;
    using BaseObjectList = CList<BaseObject*, BaseObject*>;
    // Quick check of the geometry cache, the string tables and the pages.
    void CompilePart1(CProgressDlg* dialog, const char* destDir);
    // The screens and base objects kept for the quick path, then the
    // geometry cache written anew.
    void CompilePart2(CProgressDlg* dialog, const char* destDir, CompileScreenList* quickScreens,
                      BaseObjectList* quickBaseObjects);
    // True for the first base object of one of the slave projects (a loaded
    // base-object archive): such objects are compiled with their own file.
    bool IsBaseObjectOfSlave(BaseObject* object) const;
    // Steps of Save after the reload: the project lock, the CAS archive of
    // the reloaded project (which is deleted on every exit) under casPath.
    static void SaveReloaded(Project* reloaded, const char* casPath);

    // The cursors: each walks one list; a flag tells a cursor at the end
    // of its list from one not started.
    POSITION m_NextPage = nullptr;
    bool m_bPageCursor = false;
    std::list<BaseObject*>::iterator m_NextBaseObject;
    bool m_bBaseObjectCursor = false;
    CObList* m_pPictureCursorList = nullptr;
    POSITION m_NextPicture = nullptr;
    bool m_bPictureCursor = false;
    CObList* m_pFrameCtrlCursorList = nullptr;
    POSITION m_NextFrameCtrl = nullptr;
    bool m_bFrameCtrlCursor = false;
    FrameCtrl* m_pNodeFrameCtrl = nullptr;
    Node* m_pCurrentNode = nullptr;
    int m_nNodeDirection = 0;
    // The frame control name last answered.
    CString m_EnumName;
    // The project without a master above this one.
    Project* TopMaster();
    // Loads a page-class library (looked for in the project folder, then in
    // the settings' data folder) and appends it to this project's libraries
    // and the master's.
    void LoadLibraryA(const char* file);
    // The first project constructed in the process; when it is destroyed, its
    // master (or null) takes its place.
    static Project* FirstProject();
    // The lock of the picture pools of all projects.
    static CCriticalSection& PicturesLock();
    // Frees the data buffer (the remembered size stays).
    void ReleaseDatBuf();
    // The first element of the list named `name` (Element::IsNamed), in this
    // project and then up the master chain.
    template <typename Element>
    Element* SearchList(CObList Project::*list, const char* name);
    // The first result of the library function for `name`, over this
    // project's libraries and then up the master chain.
    template <typename Result>
    Result SearchLibraries(Result (DynaLib::*function)(const char*), const char* name);
    // The screen whose base objects a picture lookup asks: a menu page's
    // screen gives way to its parent page's, and the main screen stands in
    // for none and for a screen without base objects.
    LiveScreen* PictureScreen(LiveScreen* screen);
    // The picture on the screen's base objects, then on those of the screens
    // of the screen's child pages that show in windows of their own.
    Picture* PicOnScreens(const char* name, LiveScreen* screen);
    // The picture in this project's pool and unnamed base objects, then in
    // the master's.
    Picture* PicInPools(const char* name);
    void SerializeLoad(CArchive& ar);
    void DeleteContents();
    // Deletes an object of a project where it belongs: through the project's
    // pool `own` (null: the heap), released by address.
    static void KillInPool(MemoryPool* own, DObject* object);

    // Members in the order of the archived project's model.
    short m_bCAS = 0;
    StringPool* m_pStringPool = nullptr;
    MemoryPool* m_pMemoryPool = nullptr;
    CObString m_DestDir;
    CObString m_FileName;
    CObList* m_pStringFiles = nullptr;
    int m_bUndoAntialiasing = 0;
    short m_nJPegQuality = -1;
    CObList m_AuthoringLibFiles{10};
    CObList m_PairedAuthoringNames{10};
    CObString* m_pSourceFileName = nullptr;
    unsigned long m_nDatBufSize = 0;
    // From std::malloc; the destructor gives it back with std::free.
    void* m_pDatBuf = nullptr;
    ColorMode m_ColorMode = kColor256;
    CObList m_Pages{10};
    CObList* m_pOldPictures = nullptr;
    std::list<BaseObject*> m_BaseObjects;
    std::multimap<std::string, Picture*> m_Pictures;
    Project* m_pMaster = nullptr;
    std::list<Project*> m_Slaves;
    int m_bAborted = 0;
    HWND m_hWnd = nullptr;
    FilePath* m_pFilePath = nullptr;
    CObList m_Libraries{10};
    CObList m_Cursors{10};
    std::multimap<std::string, LocString*> m_LocStrings;
    CObList m_PlayerLibFiles{10};
    CObList m_PairedPlayerNames{10};
    CObList m_Library16Names{10};
    CString m_ProjectFolder;
    POINT m_MousePos{0, 0};
    int m_bMousePosCurrent = 0;
    int m_nScreenUpdates = 1;
    int m_nSoundEnabled = 1;
    CObString m_Name;
    CObList m_Fonts{10};
    CObList m_TextFields{10};
    CObList m_Bubbles{10};
    CObString* m_pFirstPage = nullptr;
    SoundServer* m_pSoundServer = nullptr;
    void* m_pCookie = nullptr;
    ColorMode m_DefaultColorMode = kColor256;
    Page* m_pMainPage = nullptr;

    static Project* sm_pProject;
};
