#!/bin/sh
# A screenshot of each program's window after a search, taken on the X server this runs on.
#   screenshots.sh <output dir> <show_window.exe> <pairquest.exe> <triquest.exe>
set -eu
out=$1 show=$2 pairquest=$3 triquest=$4
mkdir -p "$out"

shoot() {
    name=$1 exe=$2
    shift 2
    signal="$out/$name"
    ready="$signal.ready"
    rm -f "$ready" "$signal.done" "$out/$name.png"
    wine "$show" "$name" "Z:$exe" "Z:$signal" "$@" &
    shown=$!
    waited=0
    while [ ! -e "$ready" ]; do
        sleep 0.5
        waited=$((waited + 1))
        if [ "$waited" -gt 120 ]; then
            echo "screenshots: $name did not get ready" >&2
            kill "$shown" 2>/dev/null || true
            exit 1
        fi
    done
    sleep 1
    import -window root -trim +repage "$out/$name.png"
    touch "$signal.done"
    wait "$shown"
    rm -f "$ready" "$signal.done"
    echo "screenshots: $out/$name.png"
}

shoot pairquest "$pairquest" ta=3 tb=5 tc=1000 tx1=-100 tx2=400
shoot triquest "$triquest" ta=2 tb=3 tc=5 td=60 tx1=0 tx2=12
