#pragma once
// The debug-monitor channel the engine reports its failures on (the picture
// buffers, the picture and screen compilers...).

inline constexpr const char* kEngineErrorChannel = "VodororDLL_Error";
