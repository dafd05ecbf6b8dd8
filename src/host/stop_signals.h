// SIGTERM, SIGINT and SIGHUP end the program as closing the window does, with exit code 0.
//
// The handler only notes the request: the backends end the program through EndProgram at
// their next poll or wait, so that the ending never runs inside a signal handler.
#pragma once

void CatchStopSignals();
// True once one of the signals has arrived.
bool StopRequested();
