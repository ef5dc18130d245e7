#pragma once
// Menu, menu-entry and submenu declarations of a page script.  The page
// scripts grow the classes; the members here are those the compiled page
// script archives and looks up, and the one the pages call.
#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class ActiveMenu;
class Page;

class DynaMenu : public DObject {
    DECLARE_SERIAL(DynaMenu)
public:
    explicit DynaMenu(const char* name = nullptr);
    ~DynaMenu() override;
    DynaMenu(const DynaMenu&) = delete;
    DynaMenu& operator=(const DynaMenu&) = delete;

    // The declaration's name ("" for none); the page script keys it by it.
    const char* GetName() const;
    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaMenu;

    // Page buttons: the member they call (page buttons family).  Opens the
    // menu on the page; `menu` is the caller's menu object, which the
    // declaration may use.  The open menu, or null.
    ActiveMenu* Activate(Page* page, ActiveMenu* menu);

protected:
    CObString* m_pName = nullptr;
};

class DynaMenuEntry : public DObject {
    DECLARE_SERIAL(DynaMenuEntry)
public:
    explicit DynaMenuEntry(const char* name = nullptr);
    ~DynaMenuEntry() override;
    DynaMenuEntry(const DynaMenuEntry&) = delete;
    DynaMenuEntry& operator=(const DynaMenuEntry&) = delete;

    // The declaration's name ("" for none); the page script keys it by it.
    const char* GetName() const;
    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaMenuEntry;

protected:
    CObString* m_pName = nullptr;
};

class DynaSubmenu : public DynaMenuEntry {
    DECLARE_SERIAL(DynaSubmenu)
public:
    explicit DynaSubmenu(const char* name = nullptr);
    ~DynaSubmenu() override;
};
