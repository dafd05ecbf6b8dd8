// What an X server shows, read through a connection of the test's own: fast enough to time a
// window's picture from outside the program (xwd takes a process a picture), and a pointer
// moved at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "machine/palette.h"

class XView {
 public:
  explicit XView(const std::string& display);
  ~XView();
  XView(const XView&) = delete;
  XView& operator=(const XView&) = delete;

  bool Connected() const { return display_ != nullptr; }
  // The first mapped window with the name among the screen's top-level windows, or 0.
  unsigned long FindWindow(const std::string& name) const;
  // The colours the window shows in the box (x1, y1)-(x2, y2), both corners included, row by
  // row; nothing while the window cannot be read (not yet shown, or gone).
  std::optional<std::vector<Rgb>> Grab(unsigned long window, int x1, int y1, int x2, int y2) const;
  // The pointer to (x, y) of the window, as a move of the hand would take it.
  void MovePointer(unsigned long window, int x, int y) const;

 private:
  void* display_;
};
