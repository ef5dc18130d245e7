#pragma once
// The plain kinds of archived motion descriptions: straight runs toward the
// destinations (LinearIPath), falling (GravIPath), standing (ImmedIPath) and
// the positions set from outside (JoystickIPath, KeyboardIPath, which read
// neither a joystick nor the keyboard: they take the next destination's
// position).
//
// Archive form of each: the IPath part, then the class's version word 2
// (accepted 1..2, per object while <= 1); no fields.
#include "VodororDLL/runtime/paths/IPath.h"

class LinearIPath : public IPath {
    DECLARE_SERIAL(LinearIPath)
public:
    LinearIPath() = default;

    // Moves, accelerates, draws the acceleration anew and aims at the
    // current destination.
    CPoint32 PositionAt(ActIPath* ap, DWORD time) override;
    // Also aims at the first destination, with the engine clock.
    void Init(ActIPath* ap, ActiveObject* object) override;
    void Serialize(CArchive& ar) override;

    static short sm_versionLinearIPath;

protected:
    // Turns toward a current destination with both coordinates fixed; both
    // axis times restart at `time` when the direction changes.
    void Aim(ActIPath* ap, DWORD time);
};

class GravIPath : public IPath {
    DECLARE_SERIAL(GravIPath)
public:
    GravIPath() = default;

    // Moves, then lets gravity pull the velocity down, up to the maximum
    // falling speed.
    CPoint32 PositionAt(ActIPath* ap, DWORD time) override;
    void Serialize(CArchive& ar) override;

    static short sm_versionGravIPath;
};

class ImmedIPath : public IPath {
    DECLARE_SERIAL(ImmedIPath)
public:
    ImmedIPath() = default;

    // Does not move.  An object started from another sequence follows the
    // initial position while no destination is approached.
    CPoint32 PositionAt(ActIPath* ap, DWORD time) override;
    void Serialize(CArchive& ar) override;

    static short sm_versionImmedIPath;
};

class JoystickIPath : public IPath {
    DECLARE_SERIAL(JoystickIPath)
public:
    JoystickIPath() = default;

    // Takes the position of the destination not yet taken, each turn.
    CPoint32 PositionAt(ActIPath* ap, DWORD time) override;
    void Serialize(CArchive& ar) override;

    static short sm_versionJoystickIPath;
};

class KeyboardIPath : public IPath {
    DECLARE_SERIAL(KeyboardIPath)
public:
    KeyboardIPath() = default;

    // As JoystickIPath.
    CPoint32 PositionAt(ActIPath* ap, DWORD time) override;
    void Serialize(CArchive& ar) override;

    static short sm_versionKeyboardIPath;
};
