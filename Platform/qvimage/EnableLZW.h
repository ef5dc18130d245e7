#pragma once
// The image library's switch for LZW-compressed pictures.  The library reads
// and writes LZW-compressed TIFF files through libtiff at all times, so
// there is nothing to switch: the call exists for the programs that make it
// before they import pictures.  Callable from any thread.
void EnableLZW();
