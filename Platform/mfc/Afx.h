#pragma once
// The MFC stand-ins in one include: run-time classes, exceptions, strings,
// files, archives and collections, the application object.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Platform/mfc/MapStringToPtr.h"
#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"
#include "Platform/mfc/WinApp.h"
