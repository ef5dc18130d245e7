/*
 * Builds the message and location texts of the storage exceptions while they are being
 * constructed. OrEmpty replaces null texts beforehand, since a null argument for %s is undefined
 * in printf-style formatting.
 */
#include "VeviVevade/color/storage/WyError.h"

#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/TraceLog.h"

namespace {

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

CWyError::CWyError(const char* text, int code, const char* sourceFile, int line)
    : m_strMessage("CGalleryError-Exception: "), m_nCode(code) {
    m_strMessage += OrEmpty(text);
    m_strLocation.Format("%s(%d)", OrEmpty(sourceFile), line);
    QVDebugMonitor("WYExeption", "%s(%d):%s", OrEmpty(sourceFile), line, OrEmpty(text));
}

CStorageFileError::CStorageFileError(const char* message, const char* location, int code)
    : m_strMessage(OrEmpty(message)), m_strLocation(OrEmpty(location)), m_nCode(code) {}

CSimpStorageFileError::CSimpStorageFileError(const char* text, int code, const char* sourceFile, int line)
    : m_strMessage("CStorageFileError-Exception: "), m_nCode(code) {
    m_strMessage += OrEmpty(text);
    // Written during construction, so the trace holds the message even when a handler drops the
    // exception.
    TraceLog(1).Write(1, m_strMessage);
    m_strLocation.Format("%s(%d)", OrEmpty(sourceFile), line);
}
