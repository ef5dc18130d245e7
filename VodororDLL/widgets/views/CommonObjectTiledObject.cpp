/*
 * Shows one rectangle on the page, filled by a repeated picture or by a single colour. The
 * constructors make the picture and hand it to Show, which puts it in a FixedSequence on a new
 * ActiveObject. The widget owns the picture it made, while the sequence belongs to the active
 * object, so the object has to go before the picture. Later size and colour changes act on
 * whichever of the two picture pointers is set.
 */
#include "VodororDLL/widgets/views/CommonObjectTiledObject.h"

#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"

CommonObjectTiledObject::CommonObjectTiledObject(CommonObjectEventManager* manager) : CommonObjectObject(manager) {}

// Page and screen are checked before the picture is made, because Show uses both without checking.
// If either is missing, the widget stays empty.
CommonObjectTiledObject::CommonObjectTiledObject(CommonObjectEventManager* manager, short zOrder, int x, int y,
                                                 int width, int height, unsigned char red, unsigned char green,
                                                 unsigned char blue, unsigned char mask)
    : CommonObjectObject(manager) {
    Page* page = GetCurrentPage();
    if (page == nullptr || page->GetScreen() == nullptr) return;
    m_pUniPicture = new UniPicture(width, height, red, green, blue, mask);
    Show(zOrder, m_pUniPicture, x, y);
}

CommonObjectTiledObject::CommonObjectTiledObject(CommonObjectEventManager* manager, short zOrder,
                                                 const char* pictureName, int x, int y, int width, int height)
    : CommonObjectObject(manager) {
    Page* page = GetCurrentPage();
    if (page == nullptr || page->GetProject() == nullptr || pictureName == nullptr) return;
    ShowTiled(zOrder, page->GetProject()->Pic(pictureName, page->GetScreen()), x, y, width, height);
}

CommonObjectTiledObject::CommonObjectTiledObject(CommonObjectEventManager* manager, short zOrder, Picture* picture,
                                                 int x, int y, int width, int height)
    : CommonObjectObject(manager) {
    ShowTiled(zOrder, picture, x, y, width, height);
}

CommonObjectTiledObject::~CommonObjectTiledObject() {
    // The object shows the picture: it goes first.
    KillObject();
    // At most one of the two pointers is set, and deleting the null one does nothing. The tile
    // given to ShowTiled is not deleted here.
    delete m_pUniPicture;
    delete m_pTiledPicture;
}

void CommonObjectTiledObject::ShowTiled(short zOrder, Picture* tile, int x, int y, int width, int height) {
    Page* page = GetCurrentPage();
    if (tile == nullptr || page == nullptr || page->GetScreen() == nullptr) return;
    // A zero side is taken from the tile: a 16 x 16 tile with width 200 and height 0 gives a strip
    // of 200 x 16.
    m_pTiledPicture =
        new TiledPicture(tile, width != 0 ? width : tile->GetXSize(), height != 0 ? height : tile->GetYSize());
    m_pTiledPicture->IgnoreHotspot();
    Show(zOrder, m_pTiledPicture, x, y);
}

void CommonObjectTiledObject::Show(short zOrder, Picture* shown, int x, int y) {
    auto* object = new ActiveObject(GetCurrentPage()->GetScreen(), zOrder);
    InitObject(object);
    // Kept as a member because SetColor later swaps the picture inside this same sequence; it is
    // not deleted by the widget.
    m_pSequence = new FixedSequence(shown, object);
    object->SetSequence(m_pSequence);
    object->MoveTo(CPoint32(0u), 0);
    SetPos(x, y);
}

// Emptiness is decided by this class's own sequence and not passed on to the base class.
bool CommonObjectTiledObject::IsObjectType(int type) {
    if (type == kEmpty) return m_pSequence == nullptr;
    return type == kTiledObject || CommonObjectObject::IsObjectType(type);
}

void CommonObjectTiledObject::SetWidth(int width) {
    if (m_pTiledPicture != nullptr) {
        // The -1 leaves the other side as it is, here and in the Reinit calls below.
        if (width != m_pTiledPicture->GetXSize()) m_pTiledPicture->SetSize(width, -1);
    } else if (m_pUniPicture != nullptr) {
        m_pUniPicture->Reinit(width, -1, -1, -1, -1, -1);
    }
    Redraw();
}

void CommonObjectTiledObject::SetHeight(int height) {
    if (m_pTiledPicture != nullptr) {
        if (height != m_pTiledPicture->GetYSize()) m_pTiledPicture->SetSize(-1, height);
    } else if (m_pUniPicture != nullptr) {
        m_pUniPicture->Reinit(-1, height, -1, -1, -1, -1);
    }
    Redraw();
}

// Does nothing once SetColor has turned the widget into a one-colour rectangle, since no tiled
// picture is left then.
void CommonObjectTiledObject::Reinit(Picture* picture) {
    if (m_pTiledPicture != nullptr) m_pTiledPicture->Reinit(picture, -1, -1);
}

void CommonObjectTiledObject::SetColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char mask) {
    if (m_pUniPicture != nullptr) {
        m_pUniPicture->Reinit(-1, -1, red, green, blue, mask);
        m_pUniPicture->SetChanged();
        return;
    }
    // The sequence belongs to the object: without it nothing shows the
    // tiled picture any more.
    if (m_pTiledPicture == nullptr || GetActiveObject() == nullptr) return;
    // The steps depend on their order: the new picture takes its size from the tiled one, the
    // sequence is switched to it, and only then is the tiled one deleted, so the sequence never
    // points to a deleted picture. From here on SetWidth and SetHeight resize the one-colour
    // picture.
    m_pUniPicture = new UniPicture(m_pTiledPicture->GetXSize(), m_pTiledPicture->GetYSize(), red, green, blue, mask);
    m_pSequence->Reinit(m_pUniPicture);
    delete m_pTiledPicture;
    m_pTiledPicture = nullptr;
    m_pUniPicture->SetChanged();
}
