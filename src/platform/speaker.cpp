/*
 * Hands speaker calls to the backend; a signal noted earlier ends the program instead.
 */
#include "platform/speaker.h"

#include "platform/backend.h"

void Sound(uint16_t toneHz) {
  ActiveBackend().Tone(toneHz);
}
void NoSound() {
  ActiveBackend().Quiet();
}
