#pragma once
// A compiled page script: the definition a running page starts from.  The
// page scripts grow the class; the members here are those the project
// archives and looks up.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class DynaBubble;
class DynaButton;
class DynaCursor;
class DynaDialog;
class DynaEdit;
class DynaFormattedText;
class DynaGroup;
class DynaMenu;
class DynaObject;
class DynaRadio;
class DynaSeq;
class DynaText;
class Page;
class Project;

class DynaPage : public DObject {
    DECLARE_SERIAL(DynaPage)
public:
    explicit DynaPage(const char* name = nullptr);
    ~DynaPage() override;
    DynaPage(const DynaPage&) = delete;
    DynaPage& operator=(const DynaPage&) = delete;

    // The page's name; null when it has none.
    const char* GetName() const;
    // Non-zero when the page has exactly that name.
    int IsNamed(const char* name) const;

    void Serialize(CArchive& ar) override;

    // Drawing screens: the member they call (screens family).
    // The name of the compiled page script, which names the page's screen.
    const char* GetPageName() const;

    // Pages: the members their construction and initialisation call (pages
    // family).  The page class named by the script ("" for none); the page
    // component's class id in text form ("" for none); the page size (-1:
    // the display's, 0: none given); the colour mode (0 default, 1, 2).
    CString GetPageClassName() const;
    CString GetComponentName() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetColorMode() const;
    // Fills the base objects of the page's screen and its screen file.
    void QueryBaseObjectsAndFilename(CObList& objects, CString& screenFile) const;
    // Starts the script on the page (its values and objects).
    void Start(Page* page);

    // Page objects, texts and edit fields: the members they call (page
    // objects family).  The declaration of that name in this script or its
    // super pages; null when there is none.
    DynaObject* SearchObject(const char* name);
    DynaEdit* SearchEdit(const char* name);
    DynaEdit* SearchScrollList(const char* name);
    DynaGroup* SearchGroup(const char* name);
    DynaText* SearchText(const char* name);
    DynaFormattedText* SearchFormattedText(const char* name);

    // Page buttons and menus: the members they call (page buttons family),
    // searching the same way.
    DynaButton* SearchButton(const char* name);
    DynaMenu* SearchMenu(const char* name);
    DynaDialog* SearchDialog(const char* name);
    DynaRadio* SearchRadio(const char* name);

    // Page callbacks and cursors: the members they call (timers family).
    // The pages the script builds on, nearest first, and its named callback
    // sequences, by index (null after the last; the name through `name`);
    // the script's own cursor declaration (null for none).
    DynaPage* GetSuperPage(int index) const;
    DynaSeq* GetCallbackSeq(int index, const char** name) const;
    DynaCursor* GetCursor() const;

    // Pages: the member they call to compile script text (pages family).
    // The project the script belongs to.
    void SetProject(Project* project);

    // Page input: the members it calls (page input family).  The script's
    // own sequences (null for none; callers walk the super pages); its named
    // key sequences, DynaNamedSeq elements in declaration order (never null);
    // its key set (0xFF: none); whether it leaves keys to the top page; its
    // context-help topic evaluated on the page.
    DynaSeq* GetInitSequence() const;
    DynaSeq* GetPostInitSequence() const;
    DynaSeq* GetReinitSequence() const;
    DynaSeq* GetFocusSequence() const;
    DynaSeq* GetNoFocusSequence() const;
    DynaSeq* GetClickSequence() const;
    DynaSeq* GetRClickSequence() const;
    DynaSeq* GetKeySequence() const;
    CObList* QueryDynamicKeySequences();
    unsigned char GetKeySet() const;
    bool GetIgnoreKeyboard() const;
    CString GetContexthelp(Page* page);

    // Kill commands: the member they call (button commands family).  The
    // bubble declaration of that name in this script or its super pages;
    // null when there is none.
    DynaBubble* SearchBubble(const char* name);

protected:
    CObString* m_pName = nullptr;
};
