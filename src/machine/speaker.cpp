/*
 * Passes the speaker's tone and silence to the installed backend.
 */
#include "machine/speaker.h"

#include "machine/backend.h"

void Sound(uint16_t toneHz) {
  ActiveBackend().Tone(toneHz);
}
void NoSound() {
  ActiveBackend().Quiet();
}
