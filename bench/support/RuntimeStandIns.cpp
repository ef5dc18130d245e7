// The runtime services that the engine's pictures refer to and that the
// shared stand-ins of fixtures/runtime do not give, for the benchmarks: the
// screen compiler takes nothing.
#include "VodororDLL/runtime/baseobjects/PictureCompilers.h"

AlphaAnim::AlphaAnim(CProgressDlg*) {}

void AlphaAnim::AddPicture(ObjectPicture*, unsigned long) {}

DWORD AlphaAnim::CompressCompile(const char*, CompileScreen*) { return 0; }
