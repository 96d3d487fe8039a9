// The logbook of a host that keeps its flights in storage of its own (the page's): the stored
// flights and the start of the one just flown come in as text, and what the logbook's rules
// (logbook.h) make of them goes back as text, for the host to store and show.
#pragma once

#include <string>
#include <string_view>

namespace hosts::flight {

/// The logbook ranked. `asked` is the host's text, a line each: "start START" for the flight just
/// flown (StartText), "stored NAME CLOSING-LINE" for each stored flight. `closingLine` is that of
/// the flight just flown, or "" when the host only lists its flights. The answer, a line each,
/// fields separated by tabs:
///   new      NAME LINE                      the flight just flown: its name (the first free of
///                                           its start) and the line saying its rank
///                                           (LastFlightLine)
///   unkept   WHY                            the flight just flown, when it cannot be kept
///   top      LINE                           a line of the best flights (TopLines)
///   kept     NAME START SCORE VERDICT CLOSING-LINE   a kept flight, best first
///   removed  NAME                           a flight the logbook no longer keeps
///   unread   NAME WHY                       a stored flight whose name or closing line does not
///                                           read: neither kept nor removed
std::string LogbookAnswer(std::string_view asked, const std::string& closingLine);

}  // namespace hosts::flight
