#pragma once
// Archived motion descriptions (IPath) and the run-time state of one object
// following one (ActIPath).
//
// An IPath is shared by every object that uses it: initial position, speed
// and direction, acceleration and its variance, gravity, maximum speed, a
// turn resistance, allowed deviation and a list of destinations.  All that
// changes while an object moves lives in the object's ActIPath.  Speeds are
// pixels per second along the major axis of the direction; the steps of a
// direction are offsetfactorx/offsetfactory in quarter pixels.  A
// destination coordinate of Position::kFreeCoordinate is free (any value).
//
// Sub-pixel progress is kept in the per-axis time stamps: an axis's time
// advances only by the time its whole pixels took, so a path moves as far
// over many short turns as over one long one.
//
// Archive form (little-endian; version words as for every archived class):
//   IPath  version 4 (accepted 3..4, per object while <= 3); the name (a
//          pooled text in a CAS archive, else a CObString object or null);
//          the destinations as Position objects ended by a null object; the
//          initial position (Position), initial speed (Value), speed bounds
//          (Pair), acceleration (Value), acceleration variance (16-bit),
//          direction variance (Pair), initial direction (Value); then the
//          16-bit words turn-resistance flag and value, gravity flag and
//          value, maximum-speed flag and value, no-stop flag.  Every object
//          is new (the path owns them).  IPath itself is abstract: an archive
//          naming it is refused with a message box and CUserException.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/runtime/paths/Path.h"

class ActiveObject;
class ActIPath;
class CMapStringToPtr;
class Page;
class Pair;
class Position;
class Value;

class IPath : public DObject {
    DECLARE_SERIAL(IPath)
public:
    ~IPath() override;
    IPath(const IPath&) = delete;
    IPath& operator=(const IPath&) = delete;

    // The position of the object that `ap` drives at the time (0: the
    // engine clock now).
    virtual CPoint32 PositionAt(ActIPath* ap, DWORD time) = 0;
    // The adaptor's current direction.
    virtual int CurrentDirection(ActIPath* ap, DWORD time);
    // Starts the adaptor on this description: applies the settings present,
    // takes the first destination, and sets the adaptor's times to its start.
    virtual void Init(ActIPath* ap, ActiveObject* object);

    const char* GetName() const;
    // Whether the description sets the start position itself.
    bool HasInitialPosition() const { return m_pIniPos != nullptr; }
    void AddIntoMap(CMapStringToPtr* map);
    // Kill: DObject's (deletes a non-null path).

    // Authoring: the compiler fills a description.  The object setters take
    // the object over and delete the one they replace.
    void SetName(const char* name);
    void AddDest(Position* destination);
    void SetIniPos(Position* position);
    void SetIniSpeed(Value* speed);
    void SetSpeedVar(Pair* bounds);
    void SetAccel(Value* accel);
    void SetAccelVar(short rate);
    void SetDirVar(Pair* deviation);
    void SetIniDir(Value* direction);
    void SetDirKeep(short value);
    void SetGrav(short value);
    void SetMaxSpeed(short value);
    void SetNostop();
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    // The steps of each direction along x and y, in quarter pixels.
    static const int offsetfactorx[32];
    static const int offsetfactory[32];

    static short sm_versionIPath;

protected:
    IPath();

    // The operations the kinds move with (they work on the adaptor).
    // NextDest: takes the next destination; 0 when there is none.
    int NextDest(ActIPath* ap, DWORD time);
    // CheckDest: 1 when the step (dx, dy) reaches the current destination;
    // unless the path passes through destinations, the step is clipped to
    // land on it.
    int CheckDest(ActIPath* ap, LONG& dx, LONG& dy);
    // Releases the first condition of the object's sequence that waits for
    // the path to reach its end.
    void CheckDestConditionList(ActIPath* ap);
    // Moves the adaptor by the time passed on each axis; 0.
    int Move(ActIPath* ap, DWORD now);
    void Accelerate(ActIPath* ap, DWORD now);
    void ChangeAccel(ActIPath* ap, DWORD now);
    void ChangeDir(ActIPath* ap, DWORD now);
    // The page whose values the adaptor's object evaluates; may be null.
    static Page* PageOf(ActIPath* ap);
    // The time asked for, the engine clock for 0.
    static DWORD TimeOrNow(DWORD time);

    CObList m_Destinations{10};  // of Position, owned
    Position* m_pIniPos = nullptr;
    Value* m_pIniSpeed = nullptr;
    Pair* m_pSpeedVar = nullptr;
    Value* m_pAccel = nullptr;
    Pair* m_pDirVar = nullptr;
    Value* m_pIniDir = nullptr;
    short m_bDirKeep = 0;
    short m_nDirKeep = 0;
    short m_bGrav = 0;
    short m_nGrav = 0;
    short m_bMaxSpeed = 0;
    short m_nMaxSpeed = 0;
    short m_nAccelVar = 0;
    short m_bNostop = 0;
    CObString* m_pName = nullptr;

private:
    void DeleteDestinations();
};

// The run-time path of one object on one IPath.  Its fields are the state
// that the IPath kinds drive.
class ActIPath : public Path {
public:
    // Sets the times to the start, the position, speed and motion to 0, the
    // maximum speed to 0x7FFF, and starts the description (IPath::Init).
    ActIPath(ActiveObject* object, IPath* ipath, DWORD startTime);

    CPoint32 PositionAt(DWORD time) override;
    int CurrentDirection(DWORD time) override;
    // Takes the new description over in place, restarting at the time; 0.
    int NewIPath(IPath* ipath, DWORD time) override;
    // The velocity of the current direction and speed.
    void RecalcVSpeed();

    IPath* GetIPath() const { return m_pIPath; }
    ActiveObject* GetActiveObject() const { return m_pActiveObject; }
    DWORD GetStartTime() const { return m_dwStartTime; }

    short m_nSpeed = 0;
    int m_nVx = 0;
    int m_nVy = 0;
    int m_nX = 0;
    int m_nY = 0;
    short m_nDirection = 0;
    POSITION m_posNextDest = nullptr;  // next destination not yet taken
    int m_nDestX = 0;
    int m_nDestY = 0;
    int m_bHasDest = 0;
    short m_nAccel = 0;
    short m_nDirKeep = 0;
    short m_nGrav = 0;
    short m_nMaxSpeed = 0x7FFF;
    DWORD m_dwTimeX;
    DWORD m_dwTimeY;
    DWORD m_dwTimeDir;
    DWORD m_dwTimeAccel;
    DWORD m_dwTimeAccelChange;
    ActiveObject* m_pActiveObject;
    Position* m_pCurDest = nullptr;
    int m_nLastStep = 0;
    IPath* m_pIPath;  // not owned
};
