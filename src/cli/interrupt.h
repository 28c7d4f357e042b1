#pragma once

namespace velmarine::cli {

// On SIGINT or SIGTERM the temporary files of the saves under way are
// removed (earlier outputs stay as they were) and the program ends with
// status 128 + the signal's number: 130 or 143.
void RemoveTemporaryFilesOnInterrupt();

// From now on SIGINT and SIGTERM are only noted, for work that stops itself
// at a safe point (a catalogue update rolls back its open batch). A call
// that waits (pause, read) returns early when one arrives.
void NoteInterrupts();
// The signal noted since NoteInterrupts, 0 for none.
int NotedInterrupt();

}  // namespace velmarine::cli
