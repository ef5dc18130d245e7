/*
 * Puts the settings calls that take MFC strings onto the QVRegistry base. Numeric calls pass
 * straight through and return the base's result code. A text read has three steps: it empties
 * m_acBuffer, lets the base fill it, and has Deliver copy it to the caller's CString depending on
 * the result code. The buffer belongs to the object and is shared by the text reads, so two of
 * them must not overlap on one object.
 */
#include "Sources/QVRegistryMFC.h"

QVRegistryMFC::QVRegistryMFC(CString section) {
    QVRegistry::InitFromFile(section, nullptr);
}

int QVRegistryMFC::Deliver(int result, CString& value) const {
    // Every result but these two copies the buffer, other failures included. The read is an
    // argument of this call, so it has finished before the copy. If it wrote nothing, the caller
    // gets the empty text set beforehand.
    if (result != QVREG_NOT_INITIALIZED && result != QVREG_BAD_ARGUMENTS) value = m_acBuffer;
    return result;
}

int QVRegistryMFC::SetUserKey(CString section, CString key, double value) {
    // Without the QVRegistry:: qualifier the call would match this same overload and recurse
    // without end; the other forwarding methods need it for the same reason.
    return QVRegistry::SetUserKey(section, key, value);
}

int QVRegistryMFC::SetUserKey(CString section, CString key, int value) {
    return QVRegistry::SetUserKey(section, key, value);
}

int QVRegistryMFC::SetUserKey(CString section, CString key, CString value) {
    // The cast selects the base's text overload. The pointer belongs to the parameter value and
    // holds only until this method returns.
    return QVRegistry::SetUserKey(section, key, static_cast<const char*>(value));
}

int QVRegistryMFC::GetUserKey(CString section, CString key, double defaultValue, double* value) {
    return QVRegistry::GetUserKey(section, key, defaultValue, value);
}

int QVRegistryMFC::GetUserKey(CString section, CString key, int defaultValue, int* value) {
    return QVRegistry::GetUserKey(section, key, defaultValue, value);
}

int QVRegistryMFC::GetUserKey(CString section, CString key, CString defaultValue,
                              CString& value) {
    // Clears what an earlier text read left behind; otherwise Deliver could hand out the text of
    // another key when the base writes nothing.
    m_acBuffer[0] = '\0';
    // defaultValue is the method's own copy, so a caller may pass one variable both as the default
    // and as value.
    return Deliver(QVRegistry::GetUserKey(section, key, static_cast<const char*>(defaultValue),
                                          m_acBuffer, sizeof m_acBuffer),
                   value);
}

int QVRegistryMFC::GetUserKey(CString section, CString key, double* value) {
    return QVRegistry::GetUserKey(section, key, value);
}

int QVRegistryMFC::GetUserKey(CString section, CString key, int* value) {
    return QVRegistry::GetUserKey(section, key, value);
}

int QVRegistryMFC::GetUserKey(CString section, CString key, CString& value) {
    m_acBuffer[0] = '\0';
    // sizeof gives the full 512 bytes only because m_acBuffer is an array member; for a pointer it
    // would give the pointer's size.
    return Deliver(QVRegistry::GetUserKey(section, key, m_acBuffer, sizeof m_acBuffer), value);
}

int QVRegistryMFC::GetUserPath(CString section, CString key, CString defaultValue,
                               CString& value) {
    m_acBuffer[0] = '\0';
    return Deliver(QVRegistry::GetUserPath(section, key, static_cast<const char*>(defaultValue),
                                           m_acBuffer, sizeof m_acBuffer),
                   value);
}

int QVRegistryMFC::GetUserPath(CString section, CString key, CString& value) {
    m_acBuffer[0] = '\0';
    return Deliver(QVRegistry::GetUserPath(section, key, m_acBuffer, sizeof m_acBuffer), value);
}

int QVRegistryMFC::SetMachineKey(CString section, CString key, double value) {
    return QVRegistry::SetMachineKey(section, key, value);
}

int QVRegistryMFC::SetMachineKey(CString section, CString key, int value) {
    return QVRegistry::SetMachineKey(section, key, value);
}

int QVRegistryMFC::SetMachineKey(CString section, CString key, CString value) {
    return QVRegistry::SetMachineKey(section, key, static_cast<const char*>(value));
}

int QVRegistryMFC::GetMachineKey(CString section, CString key, double defaultValue,
                                 double* value) {
    return QVRegistry::GetMachineKey(section, key, defaultValue, value);
}

int QVRegistryMFC::GetMachineKey(CString section, CString key, int defaultValue, int* value) {
    return QVRegistry::GetMachineKey(section, key, defaultValue, value);
}

int QVRegistryMFC::GetMachineKey(CString section, CString key, CString defaultValue,
                                 CString& value) {
    m_acBuffer[0] = '\0';
    return Deliver(QVRegistry::GetMachineKey(section, key, static_cast<const char*>(defaultValue),
                                             m_acBuffer, sizeof m_acBuffer),
                   value);
}

int QVRegistryMFC::GetMachineKey(CString section, CString key, double* value) {
    return QVRegistry::GetMachineKey(section, key, value);
}

int QVRegistryMFC::GetMachineKey(CString section, CString key, int* value) {
    return QVRegistry::GetMachineKey(section, key, value);
}

int QVRegistryMFC::GetMachineKey(CString section, CString key, CString& value) {
    m_acBuffer[0] = '\0';
    return Deliver(QVRegistry::GetMachineKey(section, key, m_acBuffer, sizeof m_acBuffer), value);
}

int QVRegistryMFC::GetMachinePath(CString section, CString key, CString defaultValue,
                                  CString& value) {
    m_acBuffer[0] = '\0';
    return Deliver(QVRegistry::GetMachinePath(section, key, static_cast<const char*>(defaultValue),
                                              m_acBuffer, sizeof m_acBuffer),
                   value);
}

int QVRegistryMFC::GetMachinePath(CString section, CString key, CString& value) {
    m_acBuffer[0] = '\0';
    return Deliver(QVRegistry::GetMachinePath(section, key, m_acBuffer, sizeof m_acBuffer), value);
}

int QVRegistryMFC::RemoveMachineKey(CString section, CString key) {
    // Removal is a write of a null text. The cast gives the null the type of the text overload,
    // the one SetMachineKey uses for a CString.
    return QVRegistry::SetMachineKey(section, key, static_cast<const char*>(nullptr));
}
