#pragma once
// CVeviVevadeCreator ("QVFilter.Creator.1"): the directory of every filter
// installed on the machine.  It lists the classes of the filter component
// category (also the filters of other servers, whose libraries the class
// registry loads), creates filters by ProgID or by position, creates their
// settings pages linked to a host page, and creates filter chains.
//
// The list is read once, when the creator is built: filters registered later
// are missing from it.  It is sorted by type number, largest first; filters
// of equal type keep the order of the category enumeration.
#include <string>
#include <vector>

#include "Interfaces/AnimFilter.h"
#include "Platform/com/ComObject.h"

class CVeviVevadeCreator final : public platform::com::ComObject<IAnimFilterCreator> {
public:
    // Reads the category.  Without the category manager it shows a message
    // box and stays empty; classes that cannot be created or have no ProgID
    // are left out.  Never fails as a whole.
    CVeviVevadeCreator();

    // IAnimFilterCreator.
    // The first entry whose ProgID equals progId exactly, created for riid;
    // E_FAIL when there is none.
    HRESULT STDMETHODCALLTYPE CreateByName(const char* progId, REFIID riid, void** out) override;
    // The filter's settings page, linked to host and queried for riid; the
    // first failing status.  A filter whose CreateDialog gives no object:
    // E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE CreateDialogByName(const char* progId, IUnknown* host, REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE GetCount(int* count) override;
    // E_FAIL when index < 0 or index >= count.
    HRESULT STDMETHODCALLTYPE CreateByIndex(int index, REFIID riid, void** out) override;
    // A new chain; E_FAIL without the chain's class object.
    HRESULT STDMETHODCALLTYPE CreateChain(REFIID riid, void** out) override;
    // The entry's ProgID and type.  E_FAIL, with name and type untouched,
    // for an index out of range or a ProgID that does not fit below length.
    HRESULT STDMETHODCALLTYPE GetNameAndType(int index, char* name, int length, int* type) override;

protected:
    // Runs FinalRelease.
    ~CVeviVevadeCreator() override;
    // Releases every class object and frees every ProgID.
    virtual void FinalRelease();

private:
    struct Entry {
        IClassFactory* factory;  // counted
        std::string progId;
        int priority;
        int type;
    };

    void ReadCategory();
    // The entry's filter for riid through its class object.
    static HRESULT Create(const Entry& entry, REFIID riid, void** out);

    std::vector<Entry> m_entries;
    IClassFactory* m_pChainFactory = nullptr;  // counted; null when it could not be had
};

// The text and caption of the box shown when the category manager is missing.
inline constexpr const char* kCreatorCategoryManagerMessage =
    "Componenten-Manager (comcat.dll) Problem, falsche Version oder nicht registriert!";
inline constexpr const char* kCreatorCategoryManagerCaption = "Filter.dll";
