#pragma once
// A widget showing either a picture tiled over a rectangle or a rectangle of
// one colour; collections use it as a clip rectangle and as a background.
// Exactly one of the two pictures exists in a working tiled object.
#include "VodororDLL/widgets/views/CommonObjectObject.h"

class FixedSequence;
class Picture;
class TiledPicture;
class UniPicture;

class CommonObjectTiledObject : public CommonObjectObject {
public:
    explicit CommonObjectTiledObject(CommonObjectEventManager* manager);
    // A rectangle of one colour at (x, y).
    CommonObjectTiledObject(CommonObjectEventManager* manager, short zOrder, int x, int y, int width, int height,
                            unsigned char red, unsigned char green, unsigned char blue, unsigned char mask);
    // The picture (of the project, by name) repeated over width x height
    // from its pixel (0, 0); 0 takes the picture's own width or height.  A
    // picture that is not found leaves the widget empty.
    CommonObjectTiledObject(CommonObjectEventManager* manager, short zOrder, const char* pictureName, int x, int y,
                            int width, int height);
    CommonObjectTiledObject(CommonObjectEventManager* manager, short zOrder, Picture* picture, int x, int y, int width,
                            int height);
    ~CommonObjectTiledObject() override;

    // True for tiled objects (2) and objects (1); empty (0) without sequence.
    bool IsObjectType(int type) override;
    bool HasFixedWidth() override { return false; }
    bool HasFixedHeight() override { return false; }
    void SetWidth(int width) override;
    void SetHeight(int height) override;

    // The tiled picture repeats another picture; its size stays.
    void Reinit(Picture* picture);
    // The one colour changes; a tiled object becomes, for good, one of one
    // colour at its present size.
    void SetColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char mask);

    UniPicture* GetUniPicture() const { return m_pUniPicture; }
    TiledPicture* GetTiledPicture() const { return m_pTiledPicture; }

private:
    void Show(short zOrder, Picture* shown, int x, int y);
    void ShowTiled(short zOrder, Picture* tile, int x, int y, int width, int height);

    UniPicture* m_pUniPicture = nullptr;
    TiledPicture* m_pTiledPicture = nullptr;
    FixedSequence* m_pSequence = nullptr;
};
