// The shots module's one entry, which the program looks up by name once it has loaded it.
#include "host/png_shot.h"

const ShotWriter QuillmarkShotWriter = WritePng;
