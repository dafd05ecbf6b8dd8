#include "host/window/x11_selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// How long one wait on the display lasts before whileWaiting runs again.
constexpr int WaitSliceMs = 10;
// A property is read this many 32-bit units at a time, so that a large one is never held
// whole.
constexpr long ReadUnits = 65536;

using Take = std::function<void(std::string_view)>;

struct Transfer {
  Display* display = nullptr;
  Window requestor = None;
  Atom property = None;
  Clock::time_point wholeEnd;
  const std::function<void()>& whileWaiting;
};

// Takes the requestor's events in order until one matches; false when the step's limit, or
// the whole's, came first. The others are of no use: the connection is the transfer's alone.
template <class Match>
bool WaitFor(const Transfer& transfer, XEvent& event, Match match) {
  const Clock::time_point stepEnd =
      std::min(Clock::now() + std::chrono::milliseconds(ClipboardStepLimitMs), transfer.wholeEnd);
  for (;;) {
    while (XPending(transfer.display) > 0) {
      XNextEvent(transfer.display, &event);
      if (match(event)) return true;
    }
    if (Clock::now() >= stepEnd) return false;
    transfer.whileWaiting();
    pollfd ready{ConnectionNumber(transfer.display), POLLIN, 0};
    poll(&ready, 1, WaitSliceMs);
  }
}

struct Property {
  Atom type = None;  // None when there was no property
  unsigned long items = 0;
};

// Reads the requestor's property to its end, handing its bytes to take when they are text
// (8-bit items), then deletes it.
Property TakeProperty(const Transfer& transfer, const Take& take) {
  Property property;
  for (long offset = 0;; offset += ReadUnits) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(transfer.display, transfer.requestor, transfer.property, offset,
                           ReadUnits, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) != Success) {
      break;
    }
    property.type = type;
    property.items += items;
    if (format == 8 && items > 0) take(std::string_view(reinterpret_cast<char*>(data), items));
    if (data != nullptr) XFree(data);
    if (type == None || after == 0) break;
  }
  XDeleteProperty(transfer.display, transfer.requestor, transfer.property);
  XFlush(transfer.display);
  return property;
}

// The holder has answered with the property: the text itself, or INCR, whose deletion asks
// for the first chunk; a chunk of no items ends the transfer.
ClipboardRead TakeSelection(const Transfer& transfer, const Take& take) {
  const Atom incremental = XInternAtom(transfer.display, "INCR", False);
  const Property answer = TakeProperty(transfer, take);
  if (answer.type == None) return ClipboardRead::Nothing;
  if (answer.type != incremental) return ClipboardRead::Whole;
  for (;;) {
    XEvent event;
    const bool written = WaitFor(transfer, event, [&transfer](const XEvent& e) {
      return e.type == PropertyNotify && e.xproperty.atom == transfer.property &&
             e.xproperty.state == PropertyNewValue;
    });
    if (!written) return ClipboardRead::CutShort;
    const Property chunk = TakeProperty(transfer, take);
    if (chunk.type != None && chunk.items == 0) return ClipboardRead::Whole;
  }
}

class Connection {
 public:
  explicit Connection(const char* displayName) : display_(XOpenDisplay(displayName)) {}
  ~Connection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Display* Get() const { return display_; }

 private:
  Display* display_;
};

}  // namespace

ClipboardRead ReadClipboard(const char* displayName, const Take& take,
                            const std::function<void()>& whileWaiting) {
  const Connection connection(displayName);
  Display* display = connection.Get();
  if (display == nullptr) return ClipboardRead::CutShort;
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  if (XGetSelectionOwner(display, clipboard) == None) return ClipboardRead::Nothing;
  // The window receives the text; it goes with the connection.
  const Window requestor =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display, requestor, PropertyChangeMask);
  const Transfer transfer{display, requestor, XInternAtom(display, "QUILLMARK_PASTE", False),
                          Clock::now() + std::chrono::milliseconds(ClipboardWholeLimitMs),
                          whileWaiting};
  for (const Atom target : {XInternAtom(display, "UTF8_STRING", False), XA_STRING}) {
    XConvertSelection(display, clipboard, target, transfer.property, requestor, CurrentTime);
    XEvent event;
    const bool answered = WaitFor(transfer, event, [requestor](const XEvent& e) {
      return e.type == SelectionNotify && e.xselection.requestor == requestor;
    });
    if (!answered) return ClipboardRead::CutShort;
    // A holder that has no text of this kind says so with no property.
    if (event.xselection.property != None) return TakeSelection(transfer, take);
  }
  return ClipboardRead::Nothing;
}
