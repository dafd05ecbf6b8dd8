// SDL events pushed into the window's queue as if the user had made them, and the keys the
// program then reads.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "machine/keyboard.h"

inline void PushKey(SDL_Keycode sym, uint16_t mod) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Every character the program would read now, the queue moving into the buffer as it goes.
inline std::string KeysRead() {
  std::string read;
  while (KeyPressed()) read += static_cast<char>(ReadKey());
  return read;
}
