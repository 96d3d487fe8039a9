// Opening a file whose other end may not be there yet: a FIFO read before anyone writes into it,
// or written before anyone reads it, waits for the other end, and one line on standard error says
// so first ("korvelin-sim: waiting for a reader of 'PATH' (a FIFO)") instead of a silent hang.
#pragma once

#include <string>
#include <string_view>

namespace hosts {

/// The program's name that begins the waiting line; each program sets it at start ("korvelin"
/// when none was set).
void SetWaitingNoticeName(std::string_view program);

/// Opens `path` to read it (close-on-exec). A FIFO with nothing written into it a moment after
/// the open gets the waiting line and is waited for. -1 with errno when it cannot be opened, a
/// folder included (EISDIR), or a signal ended the wait (EINTR).
int OpenForReading(const std::string& path);

/// Opens the FIFO or device `path` to write into it as it is (close-on-exec). A FIFO nobody reads
/// yet gets the waiting line and is waited for. -1 with errno when it cannot be opened, or a
/// signal ended the wait (EINTR).
int OpenInPlaceForWriting(const std::string& path);

}  // namespace hosts
