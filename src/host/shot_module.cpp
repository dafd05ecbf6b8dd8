// The program's shots, through the module that writes them (host/png_shot.h).
#include <cstdio>

#include "host/png_shot.h"
#include "host/program_module.h"

ShotWriter ShotWriterAtHand() {
  // The lookup runs once, at the first call, and its result is kept: after a failure later calls
  // return the null writer without repeating the message.
  static const ShotWriter Writer = [] {
    const ModuleEntry writer = FindModuleEntry(QUILLMARK_SHOTS_MODULE_FILE, "QuillmarkShotWriter");
    if (writer.address == nullptr) {
      std::fprintf(stderr, "quillmark: no shot can be written: %s\n", writer.why.c_str());
      return ShotWriter{nullptr};
    }
    return *static_cast<const ShotWriter*>(writer.address);
  }();
  return Writer;
}
