#pragma once
// The network windows. Each class is made as Class(Context, QWidget* parent = nullptr)
// and offers the lock and unlock operations the launcher calls as it opens it.
#include "quillon/windows/KohonenWindow.h"
#include "quillon/windows/MLPWindow.h"
#include "quillon/windows/NerixWindow.h"
