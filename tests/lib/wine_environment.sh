# shellcheck shell=bash
# wine for the Windows build's tests: 64-bit, its prefix in the Windows build (windows, set by the
# sourcing script), made with a home folder of its own there, so that the prefix's Pictures and
# Documents (links to the home folder) are the tests' own; no Mono or Gecko fetched (offline that
# download waits for ever); no debugging lines.
# shellcheck disable=SC2154  # windows is the sourcing script's
export WINEPREFIX=$windows/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_home=$windows/wine-home
export HOME=$wine_home
