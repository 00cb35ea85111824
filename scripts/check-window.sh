#!/usr/bin/env bash
# Checks the window front-end on a virtual X display (Xvfb); no monitor or
# sound card needed.
#   scripts/check-window.sh [BINARY] [SECONDS]
# BINARY defaults to build/release/meridovante, SECONDS (the paced run) to 60.
#  1. The window is 4:3 and shows the demo: a screenshot of the X display,
#     taken while it runs, is not black, and the window holds the picture
#     the adapter renders (frame 350, made headless, scaled the same way).
#  2. Closing the window (WM_DELETE_WINDOW, what a window manager's close
#     button sends) ends the run the normal way: status 0, the closing text.
#  3. A paced run of SECONDS with --stats drops no frame and has no audio
#     underrun; its CPU share is printed.
# Sound goes to a private PulseAudio server with a null sink when pulseaudio
# is installed (a device clocked in real time); otherwise to SDL's disk
# driver writing /dev/null, which paces in whole milliseconds, so that its
# underrun count means little. Screenshots and logs stay in build/check-window.
# A sanitizer build works too: LeakSanitizer reports every leak but those of
# system libraries listed in scripts/lsan.supp.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages xvfb xdotool imagemagick python3 pulseaudio || { echo "FAILED: could not install xvfb xdotool imagemagick python3 pulseaudio"; exit 1; }
[ -n "${1:-}" ] || [ -x build/release/meridovante ] || scripts/setup.sh release >/dev/null
binary=$(realpath "${1:-build/release/meridovante}")
seconds=${2:-60}
out=build/check-window
mkdir -p "$out"
source scripts/checks.sh
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
children=()
cleanup() { for pid in "${children[@]}"; do kill "$pid" 2>/dev/null; done; }
trap cleanup EXIT

# A display of our own.
exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
children+=($!)
read -r -t 10 number <&5 || { echo "FAILED: Xvfb did not start"; exit 1; }
export DISPLAY=":$number"
echo "display $DISPLAY"

# Sound.
if command -v pulseaudio >/dev/null; then
    pulse=$(mktemp -d)
    XDG_RUNTIME_DIR=$pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --load="module-null-sink sink_name=null" \
        --load="module-native-protocol-unix socket=$pulse/native auth-anonymous=1" >"$out/pulse.log" 2>&1 &
    children+=($!)
    for _ in $(seq 50); do [ -S "$pulse/native" ] && break; sleep 0.1; done
    export PULSE_SERVER="unix:$pulse/native" SDL_AUDIODRIVER=pulseaudio
    echo "sound: PulseAudio null sink"
else
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
    echo "sound: SDL disk driver to /dev/null (install pulseaudio for a real-time device)"
fi

# Sends WM_DELETE_WINDOW to an X window, as a window manager's close button does.
close_window() {
    python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
d = x.XOpenDisplay(None)
e = Event()
e.xclient.type, e.xclient.window, e.xclient.format = 33, int(sys.argv[1]), 32
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, e.xclient.window, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
PY
}

# 1 and 2: the picture, then closing the window.
"$binary" --window --time 12:00:00.00 >"$out/close.out" 2>"$out/close.err" &
demo=$!
children+=($demo)
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Meridovante$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "FAILED: the window appears"
    exit 1
fi
echo "ok: the window appears"
sleep 5  # into the group logo
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
position=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p')
w=${geometry%x*}
h=${geometry#*x}
echo "window $geometry at $position"
check "the window is 4:3 ($geometry)" test $(( (w * 3 - h * 4) * (w * 3 - h * 4) )) -le 16
import -window root "$out/display.png"
mean=$(convert "$out/display.png" -colorspace gray -format "%[fx:mean]" info:)
lit=$(convert "$out/display.png" -colorspace gray -threshold 10% -format "%[fx:mean*100]" info:)
echo "display: mean brightness $mean, ${lit} % of it lit ($out/display.png)"
check "the display is not black" awk -v m="$mean" 'BEGIN { exit !(m > 0.01) }'
convert "$out/display.png" -crop "${geometry}+${position%,*}+${position#*,}" +repage "$out/window.png"
"$binary" --headless --time 12:00:00.00 --frames 360 --screenshot-raw --screenshot "350:$out/frame350.png" >/dev/null
convert "$out/frame350.png" -filter point -resize "${w}x${h}!" "$out/frame350-scaled.png"
differing=$(compare -metric AE "$out/frame350-scaled.png" "$out/window.png" null: 2>&1)
check "the window shows frame 350 as rendered ($differing of $((w * h)) pixels differ)" \
    test "${differing%%.*}" -lt $((w * h / 100))
close_window "$window"
for _ in $(seq 300); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
kill -0 "$demo" 2>/dev/null && { echo "FAILED: the run did not end 30 s after the window was closed"; kill -9 "$demo"; }
wait "$demo"
status=$?
check "closing the window ends the run with status 0 (got $status)" test "$status" -eq 0
check "and the closing text" grep -q "A COVID-inspired demo by:" "$out/close.out"

# 3: a paced run with statistics.
frames=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 70.0866 }')
echo "paced run: $frames frames (${seconds} s)"
"$binary" --window --time 12:00:00.00 --frames "$frames" --stats >"$out/stats.out" 2>"$out/stats.err"
check "the paced run ends with status 0" test $? -eq 0
grep "stats:" "$out/stats.err"
check "no display frame dropped" grep -q " 0 display frames dropped" "$out/stats.err"
check "no audio underrun" grep -q " 0 audio underruns" "$out/stats.err"
exit $((failures > 0))
