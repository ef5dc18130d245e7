// The authoring build's half of ObjectPicture.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/pictures/sprites/ObjectPicture.h"

#include "Sources/CObString.h"
#include "VodororDLL/runtime/baseobjects/PictureCompilers.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/project/StringPool.h"

// Fills in a picture's geometry, looks up its source files through the project, adds the picture
// to animations and writes it to an archive. The path lookups and Store share the project and
// file-name members. Store writes fields in a fixed order with no tags, so a reader must take them
// in the same order.
void ObjectPicture::SetPicGeometry(short width, short height, short hotX, short hotY, short origWidth,
                                   short origHeight) {
    m_nXSize = width;
    m_nYSize = height;
    // Size is replaced on each call, but a hotspot or original size only while its flag asks for
    // it.
    if (m_nFlags & kHotspotToCalculate) {
        m_nHotX = hotX;
        m_nHotY = hotY;
    }
    if (m_nFlags & kOrigSizeToCalculate) {
        m_nOrigXSize = origWidth;
        m_nOrigYSize = origHeight;
    }
    m_nFlags &= ~kGeometryUnknown;
}

namespace {

CString FoundPath(Project* project, const CObString* name) {
    CString path;
    if (!project || !name || name->IsEmpty()) return CString();
    // A nonzero result discards whatever the search left in path.
    return project->SearchFile(*name, path) == 0 ? path : CString();
}

}  // namespace

CString ObjectPicture::GetPicFilename() const { return FoundPath(m_pProject, m_pPicFile); }

CString ObjectPicture::GetMaskFilename() const { return FoundPath(m_pProject, m_pMaskFile); }

void ObjectPicture::Add2AlphaAnim(AlphaAnim* anim) { anim->AddPicture(this, static_cast<unsigned long>(m_sWeight)); }

void ObjectPicture::Add2BetaAnim(BetaAnim* anim) { anim->AddPicture(this); }

void ObjectPicture::Add2GammaAnim(GammaAnim* anim) { anim->AddPicture(this); }

void ObjectPicture::Store(CArchive& ar) {
    // Decides twice below whether authoring fields are written, so both places must agree.
    const bool authoring = !DObject::MemSaved();
    if (authoring) {
        ar.WriteObject(m_pPicFile);
        ar.WriteObject(m_pMaskFile);
        ar.WriteObject(m_pProject);
        ar << m_sJPegQuality << m_sMaskTolerance << m_sScale;
    }
    // Only the low 16 flag bits are kept: 0x12345 is stored as 0x2345.
    ar << static_cast<short>(m_nFlags & 0xFFFF);
    if (authoring) ar << m_sWeight;
    ar << static_cast<short>(m_nXSize) << static_cast<short>(m_nYSize) << static_cast<short>(m_nHotX)
       << static_cast<short>(m_nHotY);
    if (StringPool* pool = StringPool::OfCurrentProject()) {
        pool->Store(ar, m_pName);
    } else {
        ar.WriteObject(m_pOwnedName);
    }
    ar << static_cast<short>(m_nOrigXSize) << static_cast<short>(m_nOrigYSize);
}
