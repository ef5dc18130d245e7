/*
 * Declares the settings interface in terms of CString and the class that implements it on top of
 * QVRegistry. Callers work through QVIRegistryMFC, whose methods are public, while the overrides
 * in QVRegistryMFC are protected. Each call returns an int result code, and a value that was read
 * comes back through the last parameter. Text reads pass through one buffer in the object, so they
 * change its state and must not run at the same time on the same object.
 */
#pragma once
// The settings of QVRegistry with MFC strings.  Text results are read
// through a 512-byte buffer of the object, so they hold at most 511
// characters.
#include "Platform/mfc/String.h"
#include "Sources/QVRegistry.h"

// The base is virtual so that a class which also inherits QVIRegistry virtually by another route
// holds a single copy of it. Overloads declared here hide those of the same name in QVIRegistry;
// to call such a one, go through a QVIRegistry reference.
class QVIRegistryMFC : public virtual QVIRegistry {
public:
    // The type of the argument picks the overload: 1 goes to the int form and 1.0 to the double
    // form. A long fits both equally well and does not compile without a cast.
    virtual int SetUserKey(CString section, CString key, double value) = 0;
    virtual int SetUserKey(CString section, CString key, int value) = 0;
    virtual int SetUserKey(CString section, CString key, CString value) = 0;

    // The pointer decides the form: with a double d, a default of 1 and &d select this overload,
    // and the default arrives as 1.0, because a double* does not convert to int*.
    virtual int GetUserKey(CString section, CString key, double defaultValue, double* value) = 0;
    virtual int GetUserKey(CString section, CString key, int defaultValue, int* value) = 0;
    virtual int GetUserKey(CString section, CString key, CString defaultValue,
                           CString& value) = 0;
    virtual int GetUserKey(CString section, CString key, double* value) = 0;
    virtual int GetUserKey(CString section, CString key, int* value) = 0;
    virtual int GetUserKey(CString section, CString key, CString& value) = 0;

    virtual int GetUserPath(CString section, CString key, CString defaultValue,
                            CString& value) = 0;
    virtual int GetUserPath(CString section, CString key, CString& value) = 0;

    virtual int SetMachineKey(CString section, CString key, double value) = 0;
    virtual int SetMachineKey(CString section, CString key, int value) = 0;
    virtual int SetMachineKey(CString section, CString key, CString value) = 0;

    virtual int GetMachineKey(CString section, CString key, double defaultValue,
                              double* value) = 0;
    virtual int GetMachineKey(CString section, CString key, int defaultValue, int* value) = 0;
    virtual int GetMachineKey(CString section, CString key, CString defaultValue,
                              CString& value) = 0;
    virtual int GetMachineKey(CString section, CString key, double* value) = 0;
    virtual int GetMachineKey(CString section, CString key, int* value) = 0;
    virtual int GetMachineKey(CString section, CString key, CString& value) = 0;

    virtual int GetMachinePath(CString section, CString key, CString defaultValue,
                               CString& value) = 0;
    virtual int GetMachinePath(CString section, CString key, CString& value) = 0;

    // Deletes the machine setting.
    virtual int RemoveMachineKey(CString section, CString key) = 0;
};

// Overrides both bases' view of the object: the CString methods are reached through
// QVIRegistryMFC, and each one calls its QVRegistry counterpart by qualified name.
class QVRegistryMFC : public QVRegistry, public QVIRegistryMFC {
public:
    QVRegistryMFC() = default;
    // Runs InitFromFile(section, null).
    explicit QVRegistryMFC(CString section);

    // The address is that of the whole QVRegistryMFC object. Cast the void* back to QVRegistryMFC*
    // and not to a base, since a base part may lie at another address.
    void* GetThisObject() override { return this; }
    const char* GetWyClassName() const override { return "QVRegistryMFC"; }

protected:
    // Protected here but public in the interface: access is checked on the static type, so a call
    // through a QVIRegistryMFC reference compiles and one on a QVRegistryMFC object from outside
    // does not.
    int SetUserKey(CString section, CString key, double value) override;
    int SetUserKey(CString section, CString key, int value) override;
    int SetUserKey(CString section, CString key, CString value) override;

    int GetUserKey(CString section, CString key, double defaultValue, double* value) override;
    int GetUserKey(CString section, CString key, int defaultValue, int* value) override;
    int GetUserKey(CString section, CString key, CString defaultValue, CString& value) override;
    int GetUserKey(CString section, CString key, double* value) override;
    int GetUserKey(CString section, CString key, int* value) override;
    int GetUserKey(CString section, CString key, CString& value) override;

    int GetUserPath(CString section, CString key, CString defaultValue, CString& value) override;
    int GetUserPath(CString section, CString key, CString& value) override;

    int SetMachineKey(CString section, CString key, double value) override;
    int SetMachineKey(CString section, CString key, int value) override;
    int SetMachineKey(CString section, CString key, CString value) override;

    int GetMachineKey(CString section, CString key, double defaultValue, double* value) override;
    int GetMachineKey(CString section, CString key, int defaultValue, int* value) override;
    int GetMachineKey(CString section, CString key, CString defaultValue,
                      CString& value) override;
    int GetMachineKey(CString section, CString key, double* value) override;
    int GetMachineKey(CString section, CString key, int* value) override;
    int GetMachineKey(CString section, CString key, CString& value) override;

    int GetMachinePath(CString section, CString key, CString defaultValue,
                       CString& value) override;
    int GetMachinePath(CString section, CString key, CString& value) override;

    int RemoveMachineKey(CString section, CString key) override;

private:
    // Hands a text read through m_acBuffer to the caller; a read that was
    // refused (not initialised, bad arguments) leaves the caller's text alone.
    int Deliver(int result, CString& value) const;

    // Scratch space that carries no value from one call to the next: each text read empties it
    // first.
    char m_acBuffer[512] = {};
};
