// The engine library.  For now it carries the foundation library, which is
// linked in whole so that its classes are exported to the launchers and tools.
#ifdef VODOROR_PLAYER
extern "C" const char* VodororBuildName() { return "Pelmora"; }
#else
extern "C" const char* VodororBuildName() { return "Pelmorix"; }
#endif
