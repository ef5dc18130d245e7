/*
 * Answers a page's component calls from two maps that are shared by every page, one for numbers
 * and one for texts. Both overloads first log the call as "function(parameter)", then return 0 for
 * a known function and -1 otherwise.
 */
#include "tests/VodororDLL/doubles/PageScriptDouble.h"

#include <cstring>

#include "VodororDLL/runtime/pages/Page.h"

namespace doubles {

PageScriptServices& PageScript() {
    static PageScriptServices services;
    return services;
}

}  // namespace doubles

namespace {

void Offer(const char* function, const char* parameter) {
    doubles::PageScript().offered.push_back(std::string(function ? function : "") + "(" + (parameter ? parameter : "") +
                                            ")");
}

}  // namespace

int Page::COMFunktionsAufruf(const char* function, const char* parameter, LONG* result) {
    Offer(function, parameter);
    *result = -1;
    const auto& calls = doubles::PageScript().numberCalls;
    const auto found = calls.find(function ? function : "");
    if (found == calls.end()) return -1;
    *result = found->second;
    return 0;
}

int Page::COMFunktionsAufruf(const char* function, const char* parameter, char** result) {
    // One buffer serves every text call, so the next known one overwrites the text a caller still
    // points to. Its last byte is never written and stays zero, which ends answers cut at 1023
    // characters.
    static char buffer[1024];
    Offer(function, parameter);
    const auto& calls = doubles::PageScript().textCalls;
    const auto found = calls.find(function ? function : "");
    if (found == calls.end()) return -1;
    std::strncpy(buffer, found->second.c_str(), sizeof buffer - 1);
    *result = buffer;
    return 0;
}
