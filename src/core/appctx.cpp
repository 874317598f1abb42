// The application context's global pointer.
#include "core/appctx.h"

appctx* gappctx = nullptr;

appctx* getappctx(win::HWND) { return gappctx; }
