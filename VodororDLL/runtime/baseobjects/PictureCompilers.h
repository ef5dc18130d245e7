#pragma once
// The picture compilers of the authoring build, as the sprite pictures hand
// themselves to them and the base objects compile their picture archives.
#include "VodororDLL/compiler/AlphaAnim.h"
#include "VodororDLL/compiler/BetaAnim.h"
#include "VodororDLL/compiler/GammaAnim.h"
