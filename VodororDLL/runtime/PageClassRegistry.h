#pragma once
// The page-class registry.  Every module that defines page classes (the
// engine, each page-class library) describes them in static records: one
// class record per page class with its name, its constructor function, the
// record of its base class and six lists of the functions that page scripts
// call by name.  Static initialiser objects link the records into the
// module's chain, and the module hands the head of its chain out through its
// export GetFirstPageClass.
//
// A module declares its records as constant-initialised aggregates next to
// its page classes, and one initialiser object after each of them:
//
//     PageListNode recordMyPage = {.m_pszName = "MyPage", .m_pConstructor = &CreateMyPage,
//                                  .m_pBase = &Page::pagePage};
//     PageListInitializer registerMyPage(&recordMyPage);
//     PageFuncNode myPageShow = {.m_pszName = "Show", .m_pFunction = static_cast<PageFunction>(&MyPage::Show)};
//     PageFuncListInitializer registerMyPageShow(&recordMyPage, &myPageShow);
//
// and defines its export once with IMPLEMENT_PAGE_CLASS_MODULE().  Each
// registration puts its record or node at the front, so a chain and every
// function list run in the reverse of the order of registration.
//
// Each module has a chain of its own.  The initialisers and the chain head
// are hidden in every module that uses them: a page-class library gets its
// own head, and its initialisers link into it even though the engine library
// it is built against has the same classes.  For the same reason a module
// reads its own chain through PageListInitializer::sm_pFirstPageClass, never
// by calling GetFirstPageClass, which names the first such export the loader
// finds.
#include <cstring>

#include "Platform/win32/WinGeometry.h"
#include "Platform/win32/WinTypes.h"

class AniWindow;
class CObList;
class CString;
class DynaPage;
class Page;
class Project;
class TransformMatrix;
struct IDataObject;

// Constructs a page of a class: window, project, mother page, x, y, z-order,
// compiled page script, parameter, the slot that holds the page, the page
// that opened it, the placing and the dragging matrix.
using PageConstructor = Page* (*)(AniWindow* window, Project* project, Page* mother, int x, int y, short z,
                                  DynaPage* dynaPage, const char* param, Page** slot, Page* opener,
                                  TransformMatrix* placement, TransformMatrix* drag);

// The member functions of page classes that scripts call, by kind.  A module
// converts its own members: static_cast<PageFunction>(&MyPage::Show).  Every
// pointer to member function has one form here (the function or its virtual
// slot, and the adjustment of the object pointer), so a member of a class
// derived from Page by any non-virtual inheritance, also with other bases in
// front of Page, is called on the right object.  Page must not be a virtual
// base of a page class (the conversion does not exist then).
//
// A function takes the parameter text; a text function answers a text; a
// text-choice function takes the choice string's choices and the parameter
// and answers the index of a choice; a value function answers a number; an
// event function takes the parameter and the trigger flag it sets when the
// waiting sequence is to go on; a drag-and-drop function takes a number, the
// parameter, the OLE data object, the key state, the point and the drop
// effect it sets.
using PageFunction = void (Page::*)(const char* param);
using PageTextFunction = CString (Page::*)(const char* param);
using PageTextChoiceFunction = int (Page::*)(CObList* choices, const char* param);
using PageValueFunction = LONG (Page::*)(const char* param);
using PageEventFunction = void (Page::*)(const char* param, int* trigger);
using PageDragAndDropFunction = WORD (Page::*)(int, const char* param, IDataObject* data, DWORD keyState, POINTL point,
                                               DWORD* effect);

// One function of a class record's list; the six kinds share this layout.
template <typename Function>
struct PageFunctionNode {
    const char* m_pszName = nullptr;  // the name scripts call it by
    DWORD m_dwReserved = 0;           // the module's; the engine does not read it
    Function m_pFunction = nullptr;
    PageFunctionNode* m_pNext = nullptr;  // the next node of the same list
};

using PageFuncNode = PageFunctionNode<PageFunction>;
using PageTextFuncNode = PageFunctionNode<PageTextFunction>;
using PageTextChoiceFuncNode = PageFunctionNode<PageTextChoiceFunction>;
using PageValueFuncNode = PageFunctionNode<PageValueFunction>;
using PageEventFuncNode = PageFunctionNode<PageEventFunction>;
using PageDragAndDropFuncNode = PageFunctionNode<PageDragAndDropFunction>;

// The class record of one page class.
struct PageListNode {
    const char* m_pszName = nullptr;
    PageConstructor m_pConstructor = nullptr;  // null: not constructible by name
    PageListNode* m_pBase = nullptr;           // null for the root class
    PageFuncNode* m_pFuncs = nullptr;
    PageTextFuncNode* m_pTextFuncs = nullptr;
    PageTextChoiceFuncNode* m_pTextChoiceFuncs = nullptr;
    PageValueFuncNode* m_pValueFuncs = nullptr;
    PageEventFuncNode* m_pEventFuncs = nullptr;
    PageDragAndDropFuncNode* m_pDragAndDropFuncs = nullptr;
    PageListNode* m_pNext = nullptr;  // the next record of the module's chain
};

// Calls a function of a page's class on the page: CallPageFunction(page,
// node->m_pFunction, param...).  The function may be a member of a class
// whose Page part does not start the object; the call adjusts the object
// pointer.  UndefinedBehaviorSanitizer's vptr check would take the adjusted
// pointer for a Page and report such a (valid) call, so it is left out here.
template <typename Function, typename... Args>
__attribute__((no_sanitize("vptr"))) decltype(auto) CallPageFunction(Page* page, Function function, Args&&... args) {
    return (page->*function)(static_cast<Args&&>(args)...);
}

// Registers a class record in the module's chain.
struct __attribute__((visibility("hidden"))) PageListInitializer {
    explicit PageListInitializer(PageListNode* node) { LinkAtFront(sm_pFirstPageClass, node); }

    // The head of the module's chain; null before the first registration.
    static inline PageListNode* sm_pFirstPageClass = nullptr;

    // Puts `node` at the front of the list that starts at `head`.  A node that
    // is already in the list (registered twice) stays where it is: linking it
    // again would close the list into a ring.  A null node is ignored.
    template <typename Node>
    static void LinkAtFront(Node*& head, Node* node) {
        if (node == nullptr) return;
        for (Node* listed = head; listed != nullptr; listed = listed->m_pNext) {
            if (listed == node) return;
        }
        node->m_pNext = head;
        head = node;
    }
};

// Registers a function node in the list `List` of a class record.
template <typename Node, Node* PageListNode::*List>
struct __attribute__((visibility("hidden"))) PageFunctionListInitializer {
    PageFunctionListInitializer(PageListNode* node, Node* function) {
        if (node != nullptr) PageListInitializer::LinkAtFront(node->*List, function);
    }
};

using PageFuncListInitializer = PageFunctionListInitializer<PageFuncNode, &PageListNode::m_pFuncs>;
using PageTextFuncListInitializer = PageFunctionListInitializer<PageTextFuncNode, &PageListNode::m_pTextFuncs>;
using PageTextChoiceFuncListInitializer =
    PageFunctionListInitializer<PageTextChoiceFuncNode, &PageListNode::m_pTextChoiceFuncs>;
using PageValueFuncListInitializer = PageFunctionListInitializer<PageValueFuncNode, &PageListNode::m_pValueFuncs>;
using PageEventFuncListInitializer = PageFunctionListInitializer<PageEventFuncNode, &PageListNode::m_pEventFuncs>;
using PageDragAndDropFuncListInitializer =
    PageFunctionListInitializer<PageDragAndDropFuncNode, &PageListNode::m_pDragAndDropFuncs>;

// The export every module with page classes has: no arguments, the head of
// the module's chain.  Loaders look it up by this name.
constexpr char kGetFirstPageClassExport[] = "GetFirstPageClass";
using GetFirstPageClassFunction = PageListNode* (*)();

// Defines the module's export GetFirstPageClass.  Used once in each module.
#define IMPLEMENT_PAGE_CLASS_MODULE()                                                     \
    extern "C" __attribute__((visibility("default"))) PageListNode* GetFirstPageClass() { \
        return PageListInitializer::sm_pFirstPageClass;                                   \
    }

// Searching.  Names compare exactly (case-sensitive); a null name finds
// nothing.

// The record named `name` in the chain that starts at `first`, or null.
PageListNode* FindPageClass(PageListNode* first, const char* name);

// The node named `name` in the list that starts at `first`, or null.
template <typename Node>
Node* FindPageFunctionNode(Node* first, const char* name) {
    if (name == nullptr) return nullptr;
    for (Node* node = first; node != nullptr; node = node->m_pNext) {
        if (node->m_pszName != nullptr && std::strcmp(node->m_pszName, name) == 0) return node;
    }
    return nullptr;
}

// The function of the kind `list` named `name` for a page of `record`'s
// class: the record's own list first, then its base records' in turn.  Null
// when no record has it.
template <typename Node>
Node* FindPageFunction(const PageListNode* record, Node* PageListNode::*list, const char* name) {
    for (; record != nullptr; record = record->m_pBase) {
        if (Node* found = FindPageFunctionNode(record->*list, name)) return found;
    }
    return nullptr;
}

// What a script's function call runs: in each record from `record` along its
// base records, its functions first and then its value functions; the first
// match ends the search.  At most one of the two is set; neither when no
// record has the name.
struct PageCallable {
    PageFuncNode* m_pFunction = nullptr;
    PageValueFuncNode* m_pValueFunction = nullptr;
};
PageCallable FindPageCallable(const PageListNode* record, const char* name);
