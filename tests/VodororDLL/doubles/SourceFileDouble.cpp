// Source files for the engine's tests: archives carry only null references.
#include "VodororDLL/runtime/SourceFile.h"

CObString SourceFile::GetPureFileName() const { return CObString(); }

CArchive& operator>>(CArchive& ar, SourceFile*& file) {
    CObject* object = ar.ReadObject(nullptr);
    file = dynamic_cast<SourceFile*>(object);
    if (object && !file) AfxThrowArchiveException(CArchiveException::badClass);
    return ar;
}
