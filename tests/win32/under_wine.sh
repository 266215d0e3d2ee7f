#!/bin/sh
# Runs one of the wine tests' commands on an X server of its own, then waits for every wine
# process of the prefix to end before that server goes, so that none outlives its test (wine
# starts its desktop on the display of the first program that needs one) or holds its output.
#   under_wine.sh <command> <argument>...
exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '"$@"; rc=$?; wineserver -w; exit $rc' sh "$@"
