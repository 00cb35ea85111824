#!/usr/bin/env bash
# The viewer's keys in the real program: the window on a virtual X display
# (Xvfb) driven with xdotool, the terminal in a tmux pane driven with
# send-keys. What a key does is judged by what F9 recorded of it, against
# headless recordings (--record --start-frame) of the same frames, byte for
# byte: the frames all, the sound all but the last frame's (which a
# recording cuts to the video's length).
#   scripts/check-player.sh [BINARY]
# BINARY defaults to build/release/meridovante. Its files and logs stay in
# build/check-player. Sound goes to a private PulseAudio server with a null
# sink (scripts/desktop.sh).
#  Window:
#   0. The window is 4:3 and shows the adapter's picture: paused at the dots'
#      first frame it holds that frame as a headless run renders it, scaled
#      the same way; closing it (a window manager's close button) ends the
#      run the normal way.
#   1. Paused, Page Down goes to the next effect's first frame, from every
#      effect, and F9 with two frame steps records it and the two after it;
#      Page Up goes back to an effect's start, or the one before in its first
#      seconds.
#   2. A recording through pauses holds the frames of an uninterrupted run.
#   3. F1 shows the help over the picture, any key takes it away (the
#      paused picture is as before); the window has its icon.
#   4. --loop starts the show again from power-on after its end.
#   5. Destroying the window from outside (xdotool windowclose, windowkill)
#      ends the show the normal way; each process of the run (the viewer, the
#      emulated PC, the look-ahead, a snapshot) killed or stopped while the
#      window plays, is paused, steps, shows the help, records or jumps: the
#      run ends by itself with its status and leaves no process behind.
#  Terminal:
#   6. The help and the paused frame as text; Page Down and F9 as in the window.
#   7. 256 and 16 colours by --colors, or chosen from COLORTERM and terminfo.
#   8. A terminal that grew while the demo played keeps no half block after it.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages xvfb xdotool x11-utils tmux ffmpeg imagemagick python3 pulseaudio ||
    { echo "FAILED: could not install xvfb xdotool x11-utils tmux ffmpeg imagemagick python3 pulseaudio"; exit 1; }
[ -n "${1:-}" ] || [ -x build/release/meridovante ] || scripts/setup.sh release >/dev/null
binary=$(realpath "${1:-build/release/meridovante}")
out=$(realpath -m build/check-player)
rm -rf "$out"
mkdir -p "$out"
source scripts/checks.sh
# A sanitizer build reports every leak but the system libraries' named there.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
socket="meridovante-player-$$"
children=()
source scripts/desktop.sh
start_desktop "$out/desktop" || { echo "FAILED: no virtual desktop"; exit 1; }
export SDL_AUDIODRIVER=pulseaudio
cleanup() {
    for pid in "${children[@]}" "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null; done
    tmux -L "$socket" kill-server 2>/dev/null
}
trap cleanup EXIT

# same_as_headless FILE FIRST: FILE holds the frames from FIRST on, and their
# sound, exactly as a headless recording starting there.
same_as_headless() {
    local file=$1 first=$2 frames ref
    frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$file")
    [ -n "$frames" ] && [ "$frames" -gt 0 ] || { echo "  $file: no frames"; return 1; }
    ref="$out/headless-$first-$frames.mkv"
    "$binary" --record "$ref" --time 12:00:00.00 --start-frame "$first" --frames $((first + frames - 1)) \
        >/dev/null 2>"$ref.log" || { echo "  the headless recording failed:"; cat "$ref.log"; return 1; }
    python3 - "$file" "$ref" "$frames" <<'PY'
import subprocess, sys
def video(f):
    lines = subprocess.run(["ffmpeg", "-v", "error", "-i", f, "-map", "0:v", "-f", "framemd5", "-"],
                           capture_output=True, text=True).stdout.splitlines()
    return [l.split(",")[-1].strip() for l in lines if not l.startswith("#")]
def sound(f):
    return subprocess.run(["ffmpeg", "-v", "error", "-i", f, "-map", "0:a", "-f", "s16le", "-"],
                          capture_output=True).stdout
file, ref, frames = sys.argv[1], sys.argv[2], int(sys.argv[3])
v, rv = video(file), video(ref)[:frames]
s, rs = sound(file), sound(ref)
whole = len(s) - 2 * 710  # all but the last frame's sound
print(f"  {frames} frames from {ref.split('-')[-2]}: pictures {'equal' if v == rv else 'DIFFER'}, "
      f"sound {'equal' if s[:whole] == rs[:whole] else 'DIFFERS'} ({whole // 2} samples)")
sys.exit(0 if v == rv and whole > 0 and s[:whole] == rs[:whole] else 1)
PY
}

# recorded_from LOG N: the frame the N-th recording (from 0) of a run started at.
recorded_from() {
    sed -n "s/^meridovante: recording .*meridovante-$(printf %04d "$2")\.mkv from frame \([0-9]*\)$/\1/p" "$1"
}

# Each key on its own, a little apart, as a viewer presses them.
key() {
    for k in "$@"; do
        xdotool key --window "$window" "$k"
        sleep 0.25
    done
}
# A recording of the frame on screen and the two after it, paused.
record_three() { key F9 period period F9 period; }
# start_window ARGS...: the demo in a window, its output in out.txt and
# err.txt of the current folder; $demo and $window once the window is there.
start_window() {
    "$binary" --window --time 12:00:00.00 "$@" >out.txt 2>err.txt &
    demo=$!
    children+=($demo)
    window=$(find_window "^Meridovante$") || { echo "FAILED: the window appears"; exit 1; }
}
# end_window: Escape ends the demo; its exit status in $status.
end_window() {
    key Escape
    wait "$demo"
    status=$?
}

# close_window ID: sends WM_DELETE_WINDOW, as a window manager's close button does.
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

# 0. The picture, then closing the window.
mkdir -p "$out/picture" && cd "$out/picture" || exit 1
start_window
sleep 1
key space Next
sleep 2.5  # until the effect's name has gone from the corner
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
position=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p')
w=${geometry%x*}
h=${geometry#*x}
check "the window is 4:3 ($geometry)" test $(((w * 3 - h * 4) * (w * 3 - h * 4))) -le 16
import -window root display.png
convert display.png -crop "${geometry}+${position%,*}+${position#*,}" +repage window.png
"$binary" --headless --time 12:00:00.00 --frames 720 --screenshot-raw --screenshot "719:frame719.png" >/dev/null
convert frame719.png -filter point -resize "${w}x${h}!" frame719-scaled.png
differing=$(compare -metric AE frame719-scaled.png window.png null: 2>&1)
check "paused at the dots' start, the window shows frame 719 as rendered ($differing of $((w * h)) pixels differ)" \
    test "${differing%%.*}" -lt $((w * h / 100))
close_window "$window"
wait "$demo"
status=$?
cd - >/dev/null || exit 1
check "closing the window ends the run with status 0 (got $status)" test "$status" -eq 0
check "and the closing text" grep -q "A COVID-inspired demo by:" "$out/picture/out.txt"

# 1. Jumps, paused, from every effect; Page Up.
mkdir -p "$out/jumps" && cd "$out/jumps" || exit 1
start_window --stats
sleep 1
key space
expected=(719 2000 2200 2552 2800 2965)
for first in "${expected[@]}"; do
    key Next
    record_three
done
key space
sleep 4  # into the checkerboard by more than the few seconds Page Up allows
key space Prior
record_three  # the checkerboard's start again
key Prior
record_three  # in its first seconds: the rotozoom's
expected+=(2965 2800)
end_window
cd - >/dev/null || exit 1
check "the run ends with status 0 (got $status)" test "$status" -eq 0
check "and its closing text, once" test "$(grep -c "A COVID-inspired demo by:" "$out/jumps/out.txt")" -eq 1
for i in "${!expected[@]}"; do
    from=$(recorded_from "$out/jumps/err.txt" "$i")
    check "jump $((i + 1)) lands on frame ${expected[$i]} (got ${from:-none})" test "$from" = "${expected[$i]}"
    check "its frames and sound are a headless run's from there" \
        same_as_headless "$out/jumps/meridovante-$(printf %04d "$i").mkv" "${from:-0}"
done
grep "stats: jump" "$out/jumps/err.txt" | sed 's/^/  /'

# 2 and 3. Pauses in a recording; the help; the icon.
mkdir -p "$out/pauses" && cd "$out/pauses" || exit 1
start_window
sleep 1.5
key F9
sleep 1
key space
sleep 1
import -window root before.png
key F1
sleep 0.3
import -window root help.png
key x
sleep 0.3
import -window root after.png
key space
sleep 0.7
key space
sleep 0.5
key space
sleep 1
key F9
icon=$(xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -o "Icon ([0-9]* x [0-9]*)" | head -1)
end_window
cd - >/dev/null || exit 1
check "the paused run ends with status 0 (got $status)" test "$status" -eq 0
from=$(recorded_from "$out/pauses/err.txt" 0)
check "a recording through three pauses is an uninterrupted run's" \
    same_as_headless "$out/pauses/meridovante-0000.mkv" "${from:-0}"
panel() { convert "$1" -fill black +opaque "#0000AA" -fill white -opaque "#0000AA" -colorspace gray -format "%[fx:mean]" info:; }
before=$(panel "$out/pauses/before.png")
with=$(panel "$out/pauses/help.png")
echo "  the help's blue panel: $with of the display with it, $before without"
check "F1 shows the help over the picture" awk -v a="$before" -v b="$with" 'BEGIN { exit !(b > a + 0.02) }'
differing=$(compare -metric AE "$out/pauses/before.png" "$out/pauses/after.png" null: 2>&1)
check "any key takes it away: the paused picture as before ($differing pixels differ)" test "${differing%%.*}" -eq 0
check "the window's icon ($icon)" test "$icon" = "Icon (48 x 48)"

# 4. The loop: the show's end, then power-on again.
mkdir -p "$out/loop" && cd "$out/loop" || exit 1
"$binary" --window --time 12:00:00.00 --loop --effect checkerboard --start-frame 1 >/dev/null 2>&1
check "--effect and --start-frame together are refused (status $?)" test $? -eq 2
start_window --loop --start-frame 5640
sleep 6  # the run ahead to frame 5640, the show's last 50 frames, and into the new one
key space
record_three
end_window
cd - >/dev/null || exit 1
from=$(recorded_from "$out/loop/err.txt" 0)
check "after the show's end the loop is back in its first effect (frame ${from:-none})" test "${from:-9999}" -le 718
check "as a run from power-on" same_as_headless "$out/loop/meridovante-0000.mkv" "${from:-0}"
check "the looping run ends with status 0 (got $status) and one closing text" \
    test "$status" -eq 0 -a "$(grep -c "A COVID-inspired demo by:" "$out/loop/out.txt")" -eq 1

# 5. Destroyed from outside; the run's processes killed and stopped.
mkdir -p "$out/processes" && cd "$out/processes" || exit 1
for how in windowclose windowkill; do
    start_window
    sleep 1
    xdotool "$how" "$window"
    wait "$demo"
    status=$?
    check "xdotool $how: the show ends with status 0 (got $status) and the closing text" \
        test "$status" -eq 0 -a "$(grep -c "A COVID-inspired demo by:" out.txt)" -eq 1
done
# row_processes [NAME]: the processes but zombies (called NAME) that carry this row's mark in their environment.
row_processes() {
    local e pid
    for e in /proc/[0-9]*/environ; do
        pid=${e#/proc/}
        pid=${pid%/environ}
        [ -z "${1:-}" ] || [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$1" ] || continue
        [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != Z ] || continue
        { tr '\0' '\n' <"$e"; } 2>/dev/null | grep -qx "CHECK_PLAYER_ROW=$row" && echo -n "$pid "
    done
}
for kind in pc look-ahead snapshot viewer; do
    for signal in KILL STOP; do
        [ "$kind" = viewer ] && [ "$signal" = STOP ] && continue  # a viewer's Ctrl+Z: the show waits for it
        for state in playing paused stepping help recording jumping; do
            rm -f meridovante-*.mkv
            row="$kind-$signal-$state-$$"
            children=()  # the rows before have been reaped: their ids may be another's now
            export CHECK_PLAYER_ROW=$row
            # Caught at work only if the look-ahead has far to go.
            if [ "$kind" = look-ahead ]; then start_window --effect checkerboard; else start_window; fi
            case $kind in
                viewer) target=$demo ;;
                *) target=$(row_processes "mdv-$kind") ;;
            esac
            case $state in
                paused | stepping) key space ;;
                help) key F1 ;;
                recording) key F9 ;;
            esac
            [ -n "$target" ] && kill -"$signal" $target
            case $state in
                stepping) key period ;;
                jumping) key Next ;;
            esac
            ended=1
            if [ "$kind" = pc ] || [ "$kind" = viewer ]; then expected=137; else
                expected=0
                [ "$state" = help ] && key x
                key Next Escape
            fi
            for _ in $(seq 100); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
            kill -0 "$demo" 2>/dev/null && { ended=0; kill -9 "$demo"; }
            wait "$demo"
            status=$?
            sleep 0.5
            left=$(row_processes)
            did=killed
            [ "$signal" = STOP ] && did=stopped
            check "$kind $did, $state: ends by itself (${ended}), status $expected (got $status), none left (${left:-none})" \
                test "$ended" = 1 -a "$status" = "$expected" -a -z "$left"
            [ -z "$left" ] || kill -9 $left
        done
    done
done
unset CHECK_PLAYER_ROW
cd - >/dev/null || exit 1

# 6 to 8: the terminal.
pane_env="env PS1='$ ' SDL_AUDIODRIVER=$SDL_AUDIODRIVER PULSE_SERVER=$PULSE_SERVER TERM=tmux-256color"
start_pane() {  # start_pane COLUMNS ROWS
    tmux -L "$socket" kill-server 2>/dev/null
    while tmux -L "$socket" has-session 2>/dev/null; do sleep 0.1; done
    tmux -L "$socket" -f /dev/null new-session -d -s check -x "$1" -y "$2" "$pane_env bash --norc -i"
    tmux -L "$socket" set -g default-terminal tmux-256color >/dev/null
    sleep 0.5
}
pane() { tmux -L "$socket" capture-pane -t check -p "$@"; }
pane_lacks() { [[ $(pane) != *"$1"* ]]; }  # pane_lacks TEXT
# Each key on its own, a little apart (a terminal reads what comes together at once).
send() {
    for k in "$@"; do
        tmux -L "$socket" send-keys -t check "$k"
        sleep 0.3
    done
}
wait_for() {  # wait_for TEXT: until the pane shows it (ten seconds at most)
    for _ in $(seq 100); do pane | grep -qF "$1" && return 0; sleep 0.1; done
    return 1
}

mkdir -p "$out/terminal"
start_pane 160 50
send "cd '$out/terminal'; '$binary' --terminal --time 12:00:00.00 2>err.txt; echo status=\$?"
send Enter
sleep 1.5
send F1
check "F1: the help in the terminal" wait_for "Meridovante: the keys"
send x
sleep 0.3
check "any key takes it away" pane_lacks "Meridovante: the keys"
send Space NPage
check "paused, Page Down: the dots' first frame" wait_for "paused at frame 719 (dots)"
send F9 . . F9 .
send Escape
check "Escape ends the demo: status 0 and the closing text" wait_for "status=0"
check "no half block is left" pane_lacks "▀"
check "the terminal's recording is a headless run's from there" \
    same_as_headless "$out/terminal/meridovante-0000.mkv" "$(recorded_from "$out/terminal/err.txt" 0)"

# colours CHOICE ENVIRONMENT: the foreground codes the pane shows for --colors CHOICE.
colours() {
    start_pane 100 30
    send "$2 '$binary' --terminal --mute --time 12:00:00.00 --start-frame 2000 $1" Enter
    sleep 1.5
    pane -e >"$out/terminal/colours.txt"
    send Escape
    sleep 0.5
    python3 - "$out/terminal/colours.txt" <<'PY'
import re, sys
kinds = set()
for sgr in re.findall(r"\x1b\[([0-9;]*)m", open(sys.argv[1], encoding="utf-8", errors="replace").read()):
    p = sgr.split(";")
    i = 0
    while i < len(p):
        if p[i] in ("38", "48") and i + 1 < len(p):
            kinds.add("24-bit" if p[i + 1] == "2" else "palette")
            i += 5 if p[i + 1] == "2" else 3
            continue
        if p[i].isdigit() and (30 <= int(p[i]) <= 37 or 40 <= int(p[i]) <= 47 or 90 <= int(p[i]) <= 107):
            kinds.add("basic")
        i += 1
print(" ".join(sorted(kinds)))
PY
}
shown=$(colours "--colors 256" "")
check "--colors 256: the palette's colours only ($shown)" test "$shown" = "palette"
shown=$(colours "--colors 16" "")
check "--colors 16: the basic colours only ($shown)" test "$shown" = "basic"
shown=$(colours "" "env -u COLORTERM")
check "without COLORTERM on tmux-256color: the palette ($shown)" test "$shown" = "palette"
shown=$(colours "" "env COLORTERM=truecolor")
check "with COLORTERM=truecolor: 24-bit colours ($shown)" test "$shown" = "24-bit"

start_pane 80 24
send "for i in \$(seq 40); do echo line \$i; done; '$binary' --terminal --mute --time 12:00:00.00; echo status=\$?"
send Enter
sleep 2
tmux -L "$socket" resize-window -t check -x 120 -y 40
sleep 1.5
send Escape
wait_for "status=0" >/dev/null
check "after growing the terminal, no half block is left on the main screen" pane_lacks "▀"
exit $((failures > 0))
