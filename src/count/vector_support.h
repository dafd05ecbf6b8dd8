// The vector instructions the scans may use on this machine: those the processor has and
// the operating system keeps across task switches. Asked once, when a scan first needs to
// know, rather than at every start as the compiler's own check does: each question traps to
// the hypervisor on a virtual machine, and a dozen of them cost a short command more than
// its whole work. None on a processor that is not x86.
#pragma once

struct VectorSupport {
  bool sse2 = false;
  bool popcnt = false;
  bool avx2 = false;
  bool avx512bw = false;  // with avx512f, which it needs
};

const VectorSupport& ProcessorVectors();
