// What SDL's disk audio driver heard: it writes the window's sound, 16-bit samples as the
// window asks for them, into the file that SDL_DISKAUDIOFILE names, in real time.
#pragma once

#include <cstddef>
#include <string>

// The samples that are not silence.
inline size_t SoundingSamples(const std::string& raw) {
  size_t sounding = 0;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) sounding += raw[i] != 0 || raw[i + 1] != 0;
  return sounding;
}
