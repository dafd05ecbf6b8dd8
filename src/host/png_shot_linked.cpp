// What links the image library itself writes its shots with it.
#include "host/png_shot.h"

ShotWriter ShotWriterAtHand() {
  return WritePng;
}
