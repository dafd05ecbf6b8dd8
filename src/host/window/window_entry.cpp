// The module's one entry, which the program looks up by name once it has loaded the module.
#include "host/window/sdl_backend.h"
#include "host/window_module.h"

const WindowMaker QuillmarkWindowMaker = MakeSdlBackend;
