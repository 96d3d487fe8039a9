// Outside input as the page's messages show it (a file's name, a link, a server's or a browser's
// words), escaped and cut short by the machine's own escaper (common/quoted_input.h), so that the
// page's messages and the machine's say the same of the same bytes.
//
// The page's side, with `M` the module createKorvelin made and `bytes` the text's UTF-8:
//
//   const at = M._malloc(bytes.length);
//   M.HEAPU8.set(bytes, at);
//   const shown = M.UTF8ToString(M._korvelin_shortened_text(at, bytes.length));
//   M._free(at);
//
// It returns the text escaped, at most kMostShown characters of it and "..." when cut short,
// valid until the next call.
#include <emscripten.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "hosts/common/quoted_input.h"

namespace {

// Characters of outside input a message of the page shows: a line of a message, whatever the
// input's length.
constexpr std::size_t kMostShown = 200;

std::string gShown;  // the last answer

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* korvelin_shortened_text(const char* text, int size) {
  gShown = hosts::ShortenedText(std::string_view(text, static_cast<std::size_t>(size)), kMostShown);
  return gShown.c_str();
}
