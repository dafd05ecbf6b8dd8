// The pointer states a backend's window reports, handed to the mouse driver in order.
//
// Every change of buttons reaches the driver, and each one is seen by at least one pointer
// query before the next applies, however fast the click: a press and its release that come
// in one batch are two states for the program's polls, not none. Moves between two changes
// of buttons matter only where they end.
#pragma once

#include <cstdint>
#include <deque>

class PointerFeed {
 public:
  // A state in screen pixels; the driver holds a place outside the screen at its edge.
  void Report(int x, int y, uint16_t buttons);
  // Whether a check has something new to see: a pointer query any state not yet handed over
  // or a change it has not seen; a key check a state it may hand over now.
  bool NewsFor(bool query) const;
  // Hands the driver the states in order, up to the next change of buttons that no pointer
  // query has seen yet; query says this is one. True if any was handed over.
  bool Apply(bool query);

 private:
  struct State {
    int x = 0;
    int y = 0;
    uint16_t buttons = 0;
    bool moveOnly = false;  // the buttons stayed as the state before left them
  };
  std::deque<State> pending_;
  uint16_t appliedButtons_ = 0;
  bool changeUnseen_ = false;
};
