#!/usr/bin/env bash
# Starts the Windows program MARKVIEW_EXE under wine in the current folder with the given
# arguments, in this process (so that its pid is the program's), for the display tests' MARKVIEW.
# The wine prefix is the caller's WINEPREFIX.
exec /usr/lib/wine/wine64 "${MARKVIEW_EXE:?MARKVIEW_EXE is not set}" "$@"
