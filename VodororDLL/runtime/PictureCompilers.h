#pragma once
// The picture compilers of the authoring build, as the sprite pictures hand
// themselves to them.  The project compiler grows these classes.
#ifndef VODOROR_PLAYER
class ObjectPicture;

// The 256-colour screen compiler: queues a picture with its palette weight.
class AlphaAnim {
public:
    void AddPicture(ObjectPicture* picture, unsigned long weight);
};

// The quick compiler that computes picture geometry.
class BetaAnim {
public:
    void AddPicture(ObjectPicture* picture);
};

// The true-colour base-object archive compiler.
class GammaAnim {
public:
    void AddPicture(ObjectPicture* picture);
};
#endif
