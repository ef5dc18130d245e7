#pragma once
// The root interface of the maker's object model: every object can be
// destroyed through it, answers its own address, and names its class.

class IWyObject {
public:
    virtual ~IWyObject() = default;

    // The address of the complete object (useful through virtual bases).
    virtual void* GetThisObject() = 0;
    // The class name, e.g. "QVRegistry".
    virtual const char* GetWyClassName() const = 0;

protected:
    IWyObject() = default;
    IWyObject(const IWyObject&) = default;
    IWyObject& operator=(const IWyObject&) = default;
};
