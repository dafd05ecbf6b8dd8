// The program's standard streams as coreutils keeps them. A standard stream that was closed
// when the program started is held by /dev/null opened the wrong way round, so that no file
// the program opens (a report) takes its place and its reads and writes still fail. At the
// end, what is still buffered for standard output is written and the stream closed; a write
// that failed, then or before, is said on standard error ("quillmark: write error: No space
// left on device") and ends the program with 1.
#pragma once

void HoldStandardStreams();
// exitCode, or 1 after a failed write.
int FinishStandardOutput(int exitCode);
