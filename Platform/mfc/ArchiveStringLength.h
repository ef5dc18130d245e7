#pragma once
// The length prefix that MFC archives put before a string's characters, for
// the string classes that share CString's archive form.  Archive thread
// rules: one archive, one thread.
#include "Platform/mfc/Archive.h"

// One byte below 255; 0xFF and a 16-bit length below 0xFFFE; else 0xFF,
// 0xFFFF and a 32-bit length.
void AfxWriteStringLength(CArchive& ar, DWORD nLength);
