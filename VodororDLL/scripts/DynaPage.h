#pragma once
// A compiled page script: the definition a running page starts from.  The
// page scripts grow the class; the members here are those the project
// archives and looks up.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class DynaCursor;
class DynaSeq;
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

protected:
    CObString* m_pName = nullptr;
};
