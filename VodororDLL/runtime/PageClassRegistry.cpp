// The engine's own page-class record and chain, and the searches of the
// records.
#include "VodororDLL/runtime/PageClassRegistry.h"

#include <cstring>

#include "VodororDLL/runtime/pages/Page.h"

// The record "Page": the plain page, constructible by name, without base and
// without functions of its own.
constinit PageListNode Page::pagePage = {.m_pszName = "Page", .m_pConstructor = &Page::CreatePage};

namespace {

// The engine's chain holds the one record "Page", registered when the engine
// library loads.
PageListInitializer registerPage(&Page::pagePage);

}  // namespace

PageListNode* Page::GetPageListNode() { return &pagePage; }

IMPLEMENT_PAGE_CLASS_MODULE()

PageListNode* FindPageClass(PageListNode* first, const char* name) {
    if (name == nullptr) return nullptr;
    for (PageListNode* record = first; record != nullptr; record = record->m_pNext) {
        if (record->m_pszName != nullptr && std::strcmp(record->m_pszName, name) == 0) return record;
    }
    return nullptr;
}

PageCallable FindPageCallable(const PageListNode* record, const char* name) {
    PageCallable callable;
    for (; record != nullptr; record = record->m_pBase) {
        if ((callable.m_pFunction = FindPageFunctionNode(record->m_pFuncs, name)) != nullptr) break;
        if ((callable.m_pValueFunction = FindPageFunctionNode(record->m_pValueFuncs, name)) != nullptr) break;
    }
    return callable;
}
