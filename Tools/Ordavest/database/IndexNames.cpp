/*
 * Builds the name in a local string and hands it over only after every check has passed, so a
 * refused call leaves the result empty.
 */
#include "Tools/Ordavest/database/IndexNames.h"

#include "Platform/ado/AdoNames.h"

namespace ordavest {

HRESULT IndexNameFor(const std::array<std::string, 4>& columns, std::string& index) {
    index.clear();
    std::string name = "x$";
    for (const std::string& column : columns) {
        if (column.empty()) continue;
        if (column.size() > kMaxIndexColumnLength) return E_INVALIDARG;
        const std::string bare = column[0] == '-' ? column.substr(1) : column;
        if (!platform::ado::IsValidName(bare)) return E_INVALIDARG;
        name += column + "$";
    }
    // "A" and "-B" give "x$A$-B$", while "-A" alone stays "-A".
    if (columns[1].empty()) name = columns[0];
    if (name == "$ID$") name = "PrimaryKey";
    if (name.size() > kMaxIndexNameLength) return E_INVALIDARG;
    index = std::move(name);
    return S_OK;
}

}  // namespace ordavest
