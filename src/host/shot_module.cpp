// The program's shots, through the module that writes them (host/png_shot.h).
#include <cstdio>

#include "host/png_shot.h"
#include "host/program_module.h"

namespace {

ModuleEntry LoadWriter() {
  ModuleEntry writer = FindModuleEntry(QUILLMARK_SHOTS_MODULE_FILE, "QuillmarkShotWriter");
  if (writer.address == nullptr) {
    std::fprintf(stderr, "quillmark: no shot can be written: %s\n", writer.why.c_str());
  }
  return writer;
}

}  // namespace

bool WriteShot(const std::string& hostPath) {
  // Looked up once, on the first shot: a failure prints its message that one time, and later calls
  // just return false.
  static const ModuleEntry Writer = LoadWriter();
  // The entry is a ShotWriter variable, so its address is dereferenced before the call.
  return Writer.address != nullptr && (*static_cast<const ShotWriter*>(Writer.address))(hostPath);
}
