// The page's build links no image library: a shot there is a file that cannot be written,
// which the headless backend reports as it reports any other.
#include "host/png_shot.h"

ShotWriter ShotWriterAtHand() {
  return nullptr;
}
