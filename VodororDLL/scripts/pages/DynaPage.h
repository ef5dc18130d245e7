#pragma once
// A compiled page script: the definition a running page starts from.  It
// holds the page's name, class, component, super page, size and colours,
// the base objects and screen file it shows, every declaration of the
// script and the sequences the page runs on its events.  The compiler fills
// it through the Set and Add members; the project archive stores it; a page
// starts from it and asks it for declarations by name, in the page first and
// then along its super pages.
//
// Archive (version 28, accepted 16..28; the version word once per archive):
// the items added by later versions first, newest first, then those every
// version has; a run is each element as an object (maps in ascending key
// order), then the null object.
//   v28 runs of menus, menu entries, submenus   v27 ignore keyboard (byte)
//   v26 run of scroll lists                      v25 context help (object)
//   v24 run of formatted texts                   v23 no-focus, focus sequences
//   v22 right-click, cancel-right-click, right-double-click sequences
//   v21 component name (string)                  v20 cancel-click sequence
//   v19 colour mode (word)                       v18 run of groups
//   v17 double-click sequence
//   all: run of base-object names, screen file name, width and height
//   (words), red, green, blue (bytes), post-init sequence, run of bubbles,
//   super page (a reference), run of edit fields, run of radio groups, the
//   super-page name (only without memory saving), key set (byte), click and
//   key sequences, runs of key and callback sequences, init and re-init
//   sequences, run of dialogs, class name (string), the project (a
//   reference), the file name (only without memory saving), page name
//   (string), cursor (a reference), runs of objects, buttons, texts, values.
// A map keeps the first declaration of a name: a later one read from an
// archive is deleted.
#include <map>
#include <string>
#include <vector>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"
#include "Platform/mfc/TypedList.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/compiler/Parse.h"

class CompileScreen;
class DynaBubble;
class DynaButton;
class DynaCursor;
class DynaDialog;
class DynaEdit;
class DynaFormattedText;
class DynaGroup;
class DynaMenu;
class DynaMenuEntry;
class DynaNamedSeq;
class DynaObject;
class DynaRadio;
class DynaScrollList;
class DynaSeq;
class DynaSubmenu;
class DynaText;
class DynaValue;
class Page;
class Project;
class SimpString;

class DynaPage : public DObject {
    DECLARE_SERIAL(DynaPage)
public:
    // What screen the page asks for.
    enum ColorMode : int32_t {
        kColorModeOfProject = 0,  // the project's colour mode
        kColorMode256 = 1,        // a screen with a 256-colour palette
        kColorModeTrueColor = 2,  // a true-colour screen
    };

    // Declarations kept by name, in ascending byte order of the names.
    template <typename Declaration>
    using NameMap = std::map<std::string, Declaration*>;
    // The screens the compiler builds for pages.
    using CompileScreenList = CList<CompileScreen*, CompileScreen*>;

    // A null name leaves the page unnamed.
    explicit DynaPage(const char* name = nullptr);
    ~DynaPage() override;
    DynaPage(const DynaPage&) = delete;
    DynaPage& operator=(const DynaPage&) = delete;

    // ---- Naming ------------------------------------------------------------
    void SetName(const char* name);
    const char* GetPageName() const { return m_strName; }
    // Non-zero when the page has exactly that name.
    int IsNamed(const char* name) const;
    void SetClassName(const char* name);
    // The class name of this page, else of the nearest super page that has
    // one; "" when none has.
    const char* GetClassNameA();
    // The page component's class id in text form ("" for none).
    void AddComponent(const char* name);
    const char* GetComponentName() const { return m_strComponent; }
    void SetProject(Project* project) { m_pProject = project; }
    Project* GetProject() const { return m_pProject; }
    void SetFilename(const char* name);
    // Null when unset.
    const CObString* GetFilename() const { return m_pFilename; }
    // Forgets the resolved super page; null for none.
    void SetSuperPageName(const char* name);
    const CObString* GetSuperPageName() const { return m_pSuperPageName; }
    void Store(CArchive& ar);
    // The super page, looked up by name in the project while it is not known
    // yet; null when there is none.
    DynaPage* GetSuperPage();
    // Resolves the super page, so that an archive without the super-page
    // name keeps the link.
    void SaveMemory() { GetSuperPage(); }

    // ---- Plain values ------------------------------------------------------
    void SetSize(short width, short height);
    LONG GetXSize() const { return m_nXSize; }
    LONG GetYSize() const { return m_nYSize; }
    void SetColRGB(unsigned char red, unsigned char green, unsigned char blue);
    // 255: the page sets no key set.
    void SetKeySet(unsigned char set) { m_nKeySet = set; }
    unsigned char GetKeySet() const { return m_nKeySet; }
    void SetIgnoreKeyboard(bool ignore) { m_bIgnoreKeyboard = ignore; }
    bool GetIgnoreKeyboard() const { return m_bIgnoreKeyboard; }
    void SetColorMode(ColorMode mode) { m_ColorMode = mode; }
    ColorMode GetColorMode() const { return m_ColorMode; }
    // The cursor belongs to the project.
    void SetCursor(DynaCursor* cursor) { m_pCursor = cursor; }
    DynaCursor* GetDynaCursor() const { return m_pCursor; }
    // The page takes the string (unless the project owns it) and frees the
    // one it held.
    void SetWYAFileName(SimpString* name);
    // The name of the page's screen archive (without ".WYA"); null for none.
    const SimpString* GetWYAFileName() const { return m_pWYAFileName; }
    void SetContexthelp(SimpString* help);
    // The help topic rendered for the page ("" for none).
    CString GetContexthelp(Page* page) const;

    // ---- Sequences: each setter frees the sequence held before -------------
    void SetInitSequence(DynaSeq* seq) { Replace(m_pInitSeq, seq); }
    void SetPostInitSequence(DynaSeq* seq) { Replace(m_pPostInitSeq, seq); }
    void SetReinitSequence(DynaSeq* seq) { Replace(m_pReinitSeq, seq); }
    void SetFocusSequence(DynaSeq* seq) { Replace(m_pFocusSeq, seq); }
    void SetNoFocusSequence(DynaSeq* seq) { Replace(m_pNoFocusSeq, seq); }
    void SetClickSequence(DynaSeq* seq) { Replace(m_pClickSeq, seq); }
    void SetRClickSequence(DynaSeq* seq) { Replace(m_pRClickSeq, seq); }
    void SetCancelClickSequence(DynaSeq* seq) { Replace(m_pCancelClickSeq, seq); }
    void SetCancelRClickSequence(DynaSeq* seq) { Replace(m_pCancelRClickSeq, seq); }
    void SetDoubleClickSequence(DynaSeq* seq) { Replace(m_pDoubleClickSeq, seq); }
    void SetRDoubleClickSequence(DynaSeq* seq) { Replace(m_pRDoubleClickSeq, seq); }
    void SetKeySequence(DynaSeq* seq) { Replace(m_pKeySeq, seq); }
    DynaSeq* GetInitSequence() const { return m_pInitSeq; }
    DynaSeq* GetPostInitSequence() const { return m_pPostInitSeq; }
    DynaSeq* GetReinitSequence() const { return m_pReinitSeq; }
    DynaSeq* GetFocusSequence() const { return m_pFocusSeq; }
    DynaSeq* GetNoFocusSequence() const { return m_pNoFocusSeq; }
    DynaSeq* GetClickSequence() const { return m_pClickSeq; }
    DynaSeq* GetRClickSequence() const { return m_pRClickSeq; }
    DynaSeq* GetCancelClickSequence() const { return m_pCancelClickSeq; }
    DynaSeq* GetCancelRClickSequence() const { return m_pCancelRClickSeq; }
    DynaSeq* GetDoubleClickSequence() const { return m_pDoubleClickSeq; }
    DynaSeq* GetRDoubleClickSequence() const { return m_pRDoubleClickSeq; }
    DynaSeq* GetKeySequence() const { return m_pKeySeq; }
    void AddCallbackSeq(DynaNamedSeq* seq);
    void AddKeySeq(DynaNamedSeq* seq);

    // ---- Declarations --------------------------------------------------------
    // A declaration of a name already there replaces it (the old one is
    // deleted).
    void AddObject(DynaObject* object);
    void AddButton(DynaButton* button);
    void AddText(DynaText* text);
    void AddFormattedText(DynaFormattedText* text);
    // The first declaration of a name stays: a later one is deleted.
    void AddEdit(DynaEdit* edit);
    void AddMenu(DynaMenu* menu);
    void AddMenuEntry(DynaMenuEntry* entry);
    void AddSubmenu(DynaSubmenu* submenu);
    // Appended in order.
    void AddValue(DynaValue* value);
    void AddDialog(DynaDialog* dialog);
    void AddRadio(DynaRadio* radio);
    void AddBubble(DynaBubble* bubble);
    void AddGroup(DynaGroup* group);
    void AddScrollList(DynaScrollList* list);
    void AddBaseObject(SimpString* name);

    NameMap<DynaObject>* QueryDynamicObjects() { return &m_Objects; }
    NameMap<DynaButton>* QueryDynamicButtons() { return &m_Buttons; }
    NameMap<DynaText>* QueryDynamicTextFields() { return &m_Texts; }
    NameMap<DynaFormattedText>* QueryDynamicFormattedTextFields() { return &m_FormattedTexts; }
    CObList* QueryDynamicValues() { return &m_Values; }
    CObList* QueryDynamicDialogs() { return &m_Dialogs; }
    CObList* QueryDynamicCallbackSequences() { return &m_CallbackSeqs; }
    CObList* QueryDynamicKeySequences() { return &m_KeySeqs; }
    CObList* QueryDynamicRadios() { return &m_Radios; }
    NameMap<DynaEdit>* QueryDynamicEdits() { return &m_Edits; }
    // The menus, menu entries and submenus of this page alone.
    NameMap<DynaMenu>* QueryDynamicMenus() { return &m_Menus; }
    NameMap<DynaMenuEntry>* QueryDynamicMenuEntries() { return &m_MenuEntries; }
    NameMap<DynaSubmenu>* QueryDynamicSubmenus() { return &m_Submenus; }
    CObList* QueryDynamicBubbles() { return &m_Bubbles; }
    CObList* QueryDynamicBaseObjects() { return &m_BaseObjects; }
    CObList* QueryDynamicGroups() { return &m_Groups; }
    CObList* QueryDynamicScrollLists() { return &m_ScrollLists; }

    // ---- Lookups: the page first, then its super pages; null when none ------
    DynaObject* SearchObject(const char* name);
    DynaButton* SearchButton(const char* name);
    DynaText* SearchText(const char* name);
    DynaFormattedText* SearchFormattedText(const char* name);
    DynaEdit* SearchEdit(const char* name);
    DynaMenu* SearchMenu(const char* name);
    DynaMenuEntry* SearchMenuEntry(const char* name);
    DynaSubmenu* SearchSubmenu(const char* name);
    DynaDialog* SearchDialog(const char* name);
    DynaRadio* SearchRadio(const char* name);
    DynaBubble* SearchBubble(const char* name);
    DynaGroup* SearchGroup(const char* name);
    DynaScrollList* SearchScrollList(const char* name);

    // ---- Running -------------------------------------------------------------
    // Starts the super page first, then the values in list order and the
    // texts in ascending name order.
    void Start(Page* page);
    // Fills the list with the base objects the page shows and the name with
    // its screen file, both chosen for the page.  A procedure string among
    // the names, or a screen-file string that does not fit the choices, shows
    // a message and throws CNotSupportedException.
    void QueryBaseObjectsAndFilename(CObList& objects, CString& screenFile, Page* page);

    // ---- Compiling (authoring build) ---------------------------------------
    // Parses the page's script file into the page.  With showErrors, a
    // missing file shows a message box and throws CUserException.  Answers
    // the parser's error record (all 0 without an error or without a parse).
    Parse::PARSEERROR Compile(bool showErrors);
    // Appends the screens the compiler builds for the page: one for every
    // combination of the choices among its base-object names.
    void AddCSToList(CompileScreenList& screens);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaPage;

private:
    // One step of the screen enumeration.
    struct Decision {
        CString choiceId;     // a choice string's id, "@@SimpString" or "@@Language"
        CString chosenValue;  // the base-object name chosen
        int chosenIndex = 0;
        int numberOfChoices = 1;
    };
    void BuildBOTree(CompileScreenList& screens, std::vector<Decision>& decisions,
                     const std::vector<SimpString*>& names, size_t next);
    void AddLeafScreen(CompileScreenList& screens, const std::vector<Decision>& decisions);

    // Appends the base-object names of the super chain (root first), then
    // the page's own.
    void QueryBaseObjects(std::vector<SimpString*>& names);
    // The page and its super pages, nearest first; a chain that comes back
    // to a page ends before it.
    std::vector<DynaPage*> Chain();
    // The first answer of `find` along the page and its super pages.
    template <typename Result, typename Find>
    Result* SearchChain(Find find);

    // DObject::Replace, out of line: the inline setters above see DynaSeq
    // only declared.
    static void Replace(DynaSeq*& slot, DynaSeq* seq);

    CObString* m_pFilename = nullptr;
    CString m_strName;
    CString m_strClassName;
    CObString m_strComponent;
    Project* m_pProject = nullptr;
    NameMap<DynaObject> m_Objects;
    NameMap<DynaButton> m_Buttons;
    NameMap<DynaText> m_Texts;
    NameMap<DynaFormattedText> m_FormattedTexts;
    CObList m_Values{10};
    CObList m_Dialogs{10};
    CObList m_CallbackSeqs{10};
    CObList m_KeySeqs{10};
    CObList m_Radios{10};
    NameMap<DynaEdit> m_Edits;
    CObList m_Bubbles{10};
    CObList m_BaseObjects{10};
    CObList m_Groups{10};
    CObList m_ScrollLists{10};
    DynaSeq* m_pInitSeq = nullptr;
    DynaSeq* m_pPostInitSeq = nullptr;
    DynaSeq* m_pReinitSeq = nullptr;
    DynaSeq* m_pFocusSeq = nullptr;
    DynaSeq* m_pNoFocusSeq = nullptr;
    DynaSeq* m_pClickSeq = nullptr;
    DynaSeq* m_pRClickSeq = nullptr;
    DynaSeq* m_pCancelClickSeq = nullptr;
    DynaSeq* m_pCancelRClickSeq = nullptr;
    DynaSeq* m_pDoubleClickSeq = nullptr;
    DynaSeq* m_pRDoubleClickSeq = nullptr;
    DynaSeq* m_pKeySeq = nullptr;
    DynaCursor* m_pCursor = nullptr;
    unsigned char m_nKeySet = 255;
    unsigned char m_nRed = 0;
    unsigned char m_nGreen = 0;
    unsigned char m_nBlue = 0;
    short m_nXSize = 640;
    short m_nYSize = 480;
    SimpString* m_pWYAFileName = nullptr;
    SimpString* m_pContexthelp = nullptr;
    CObString* m_pSuperPageName = nullptr;
    DynaPage* m_pSuperPage = nullptr;
    ColorMode m_ColorMode = kColorModeOfProject;
    bool m_bIgnoreKeyboard = false;
    NameMap<DynaMenu> m_Menus;
    NameMap<DynaMenuEntry> m_MenuEntries;
    NameMap<DynaSubmenu> m_Submenus;
};
