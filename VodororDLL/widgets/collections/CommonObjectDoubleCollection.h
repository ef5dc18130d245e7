#pragma once
// A collection that drags a second, dependent collection along when it
// moves; it owns the dependent collection until it is exported.
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"

class CommonObjectDoubleCollection : public CommonObjectCollection {
public:
    // A new empty collection becomes the dependent one when none is given.
    CommonObjectDoubleCollection(CommonObjectEventManager* manager, ICommonObjectCollection* dependent);
    ~CommonObjectDoubleCollection() override;

    // Forgets the dependent collection (without deleting it), then exports
    // as a collection does.
    void ExportObject() override;
    using CommonObjectCollection::SetPos;
    // A move to another point moves the dependent collection by as much.
    void SetPos(int x, int y) override;

    virtual ICommonObjectCollection* GetDependentCollection();

private:
    ICommonObjectCollection* m_pDependent = nullptr;
};
