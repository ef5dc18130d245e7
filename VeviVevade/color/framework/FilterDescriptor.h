#pragma once
// FilterDescriptor: how a class of the filter server describes itself, in
// the file of the class: its identity (the catalogue row: class id, type,
// priority, object-map place, ProgIDs, icon, name string id, page script),
// how an object of it is made, and its parameter text as a table of keys.
// The catalogue, the object map and the registration are built from the
// descriptors (FilterRegistry.h); nothing else names the class.
//
// A class enters the server with one line in its own file,
//
//     OZMAR_REGISTER_FILTER(Sepia) = {OZMAR_FILTER_IDENTITY(Sepia, "{907F…}", 29, 5000, 1, "icons_sepia",
//                                                           "IDS_SEPIA_NAME", "TransDialog.Page"),
//                                     &CreateFilterObject<CSepiaFilter>, kSepiaParameters};
//
// and its name in RegisteredClasses.h.  The line stands before the class's
// constructor, which takes its class id from the descriptor
// (g_registeredFilter_Sepia.identity.clsid, or by passing the descriptor to
// CTableParameterFilter).  A settings page does the same with
// OZMAR_REGISTER_SETTINGS_PAGE(Sepia, CSepiaDialog) in its own file and
// its line in the same list.
//
// Descriptors are constants (constant-initialised, no constructor runs), so
// the catalogue can be read from the library's load step and from any
// static object without an order between files.
#include <cstddef>
#include <span>

#include "Platform/com/Unknown.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"

// The type of a key's member in the class's parameter set.
enum class ParameterType : unsigned char {
    kInt,   // int32_t, read with ScanIntParam
    kByte,  // unsigned char, read with ScanByteParam (the low byte, no clamping)
    kBool,  // bool, read with ScanBoolParam, written 0 or 1
    // double, read as "%lf" reads it (a key whose value is not finite reads
    // as absent); written with `digits` decimals ("%.3f")
    kDouble,
};

// One key of a parameter text.
struct ParameterKey {
    const char* key;  // "Brightness"; read where its text first occurs
    ParameterType type;
    std::size_t offset;  // of the member in the parameter set (offsetof)
    int minimum;         // the range the settings page keeps (the filter
    int maximum;         // clamps nothing: the pages keep the values in range)
    int defaultValue;    // the current set's value in a new filter
    int digits;          // written with at least this many digits ("%.3d"),
                         // a double with this many decimals
    const char* lead;    // written before the key: "" for the first, ", " or ","
};

// A parameter text that is one shared record of the geometry and print
// filters (ParameterRecords.h), in place of keys: the record's reader sets
// every member (an absent key gives the member's default, values are
// clamped) and names the first malformed key; its writer writes the whole
// record when it fits.  ParameterTable.h makes one for a record.
struct ParameterRecordForm {
    bool (*read)(const char* text, void* record, const char** refusedKey);
    bool (*write)(char* buffer, int length, const void* record);
};

// A class's parameter text: its keys in the order they are written (a key
// that is a part of another is written before it), the largest buffer
// length that gets no text, what follows the last key (", ExtraParam=…"),
// and the keys the class reads by rules of its own and never writes (the
// shadow's "LightOn"), checked for a number beyond 32 bits after the
// table's keys.  A class whose text is one shared record names its form
// instead of keys.
struct ParameterTable {
    std::span<const ParameterKey> keys;
    int minimumLength = 0;
    const char* tail = "";
    std::span<const char* const> ownKeys = {};
    const ParameterRecordForm* record = nullptr;

    bool empty() const { return keys.empty() && record == nullptr; }
};

struct FilterDescriptor {
    FilterCatalogueEntry identity;
    // Makes an object whose QueryInterface gives the caller the only
    // reference; null for a class that is catalogued but never served.
    HRESULT (*create)(REFIID riid, void** out);
    // Empty for a class that reads and writes its text by its own rules.
    ParameterTable parameters;
};

// A settings page, registered under the catalogue name of the filter it
// edits: makes the page object, hands it the versioned ProgID and queries
// it for riid.
struct SettingsPageDescriptor {
    const char* filter;
    HRESULT (*create)(const char* versionedProgId, REFIID riid, void** out);
};

// The catalogue row of a filter class named `Name` ("QVFilter.<Name>.1",
// "QVFilter.<Name>", the filter description, listed in the filter
// category).  icon, nameId and page may be nullptr.
#define OZMAR_FILTER_IDENTITY(Name, clsidText, type, priority, mapPosition, icon, nameId, page)              \
    FilterCatalogueEntry {                                                                                   \
#Name, platform::GuidFromText(clsidText), type, priority, mapPosition, true, "QVFilter." #Name ".1", \
            "QVFilter." #Name, kFilterClassDescription, icon, nameId, page                                   \
    }

// The descriptor of the class registered as `Name`, defined by the line
// that follows the macro (`= {…};`).  Its name enters RegisteredClasses.h.
#define OZMAR_REGISTER_FILTER(Name)                          \
    extern const FilterDescriptor g_registeredFilter_##Name; \
    constexpr FilterDescriptor g_registeredFilter_##Name

// The settings page class `Page` of the filter registered as `Name`.
#define OZMAR_REGISTER_SETTINGS_PAGE(Name, Page)                 \
    extern const SettingsPageDescriptor g_registeredPage_##Name; \
    constexpr SettingsPageDescriptor g_registeredPage_##Name { #Name, &CreateSettingsPage < Page> }
