#pragma once

namespace velmarine::io {

// How a program ends once its temporary files are removed on SIGINT or SIGTERM.
enum class InterruptEnd {
  ExitStatus,  // with status 128 + the signal's number: 130 or 143 (the command-line tool)
  Signal,      // by the signal itself, as it would have without the handler (the window)
};

// On SIGINT or SIGTERM the temporary files of the saves under way are
// removed (earlier outputs stay as they were) and the program ends as `end` says.
void RemoveTemporaryFilesOnInterrupt(InterruptEnd end);

// From now on SIGINT and SIGTERM are only noted, for work that stops itself
// at a safe point (a catalogue update rolls back its open batch). A call
// that waits (pause, read) returns early when one arrives.
void NoteInterrupts();
// The signal noted since NoteInterrupts, 0 for none.
int NotedInterrupt();

}  // namespace velmarine::io
