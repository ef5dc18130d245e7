#pragma once
// A page's named things (Page::m_content): its objects, texts and formatted
// texts by name, the page's text values, the objects' kill sequences and
// owned pictures, the tiled pictures that follow the page's size, the
// pictures deleted with the page, and the page's transform matrices in
// order of creation.  The page owns the formatted texts, the owned
// pictures, the pictures to delete and the matrices; objects and texts
// belong to their screens.  Page thread only.
#include <list>
#include <map>

#include "Platform/mfc/String.h"

class ActiveObject;
class FormattedTextPicture;
class Picture;
class TextObject;
class TiledPicture;
class TransformMatrix;

struct PageContentState {
    std::map<CString, ActiveObject*> m_Objects;
    std::map<CString, FormattedTextPicture*> m_FormattedTexts;  // owned
    // Named texts; each has the content's kill callback, so that the page
    // forgets a text however it dies.
    std::map<CString, TextObject*> m_TextObjects;
    std::map<void*, void*> m_ObjectKillSeqs;           // object -> DynaSeq*
    std::map<ActiveObject*, Picture*> m_OwnedObjects;  // object -> the picture it owns
    std::list<TiledPicture*> m_WidthTiledPictures;
    std::list<TiledPicture*> m_HeightTiledPictures;
    std::list<Picture*> m_PicturesToDelete;
    std::map<CString, CString> m_TextMap;
    // The page's matrices: its anchors, its groups' and its child pages'
    // placement and drag matrices, applied every turn and killed with it.
    std::list<TransformMatrix*> m_TransformMatrices;
};
