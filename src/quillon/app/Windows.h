#pragma once
// The network windows: each window's own header when it is there, else a stand-in.
// Each class is made as Class(Context, QWidget* parent = nullptr) and offers the
// lock and unlock operations the launcher calls before showing it.
#if __has_include("quillon/windows/MLPWindow.h")
#include "quillon/windows/MLPWindow.h"
#endif
#if __has_include("quillon/windows/NerixWindow.h")
#include "quillon/windows/NerixWindow.h"
#endif
#if __has_include("quillon/windows/KohonenWindow.h")
#include "quillon/windows/KohonenWindow.h"
#endif
#include "quillon/app/PlaceholderWindows.h"
