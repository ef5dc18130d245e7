#pragma once
// A screen the project compiler builds (authoring build only): the base
// objects of one combination of a page's choices and the screen archive
// they are compiled into.  Pages make them (DynaPage::AddCSToList); the
// project's compile compiles each fully with the screen compiler or only
// checks its existing archive.  The list's owner destroys them with Kill.
#include "Platform/mfc/String.h"
#include "Platform/mfc/TypedList.h"

class BaseObject;
class CProgressDlg;
class DynaPage;
class Project;

class CompileScreen {
public:
    // An empty screen: no name, no file name, no base objects.
    CompileScreen();
    ~CompileScreen();
    CompileScreen(const CompileScreen&) = delete;
    CompileScreen& operator=(const CompileScreen&) = delete;

    // Destroys and frees the unit; its base objects and page stay.
    void Kill() { delete this; }

    // The name shown in the screen dialog.
    void SetName(CString name);
    const char* GetName() const { return m_Name; }
    // The screen archive it is compiled into, relative to the compile path.
    void SetFileName(CString name);
    const char* GetFileName() const { return m_FileName; }
    void SetDynaPage(DynaPage* page);
    DynaPage* GetDynaPage() const { return m_pDynaPage; }
    // Appends a base object of the screen (not owned); answers 1.
    int AddBaseObject(BaseObject* object);
    const CList<BaseObject*, BaseObject*>& GetBaseObjects() const { return m_BaseObjects; }

    // Compiles the pictures of the base objects into the screen archive
    // (path, a backslash unless it ends in one, the file name) and hands the
    // length of its sprite data to the project.  A dialog (dialog mode)
    // shows the screen in its caption.
    void Compile(CProgressDlg* dialog, const char* path, Project* project);
    // Reads the sprite-data length of the existing archive at the same path
    // and hands it to the project; a dialog advances one step and shows the
    // file being checked.
    void QuickCompile(CProgressDlg* dialog, const char* path, Project* project);

    // The archive path of the unit under the compile path.
    CString ArchivePath(const char* path) const;

private:
    CString m_Name;
    CString m_FileName;
    CList<BaseObject*, BaseObject*> m_BaseObjects{10};
    DynaPage* m_pDynaPage = nullptr;
};
