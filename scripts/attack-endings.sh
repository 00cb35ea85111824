#!/usr/bin/env bash
# Attacks the ways a run of `meridovante` ends, as a broken environment and
# an impatient user would, and prints one Markdown row per class of input:
# the runs, the exit statuses they gave, and the problems found. A problem is
# a run that hung (two minutes), a status outside the ones the class allows,
# a sanitizer report, or a capture left behind incomplete (a WAV whose header
# disagrees with its data, a summary or log with a cut line, a PNG without
# its end, a video memory dump of the wrong size, a Matroska file ffprobe
# cannot read). Fails when any run has a problem.
#
#   scripts/attack-endings.sh [BINARY]    (default build/release/meridovante)
#
# Full disks are small tmpfs mounts, which take root: the script then runs in
# a mount namespace of its own; without root those cases are left out.
set -uo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build/release/meridovante}")
[ -x "$binary" ] || { echo "attack-endings: no $binary" >&2; exit 2; }
if [ "$(id -u)" = 0 ] && [ -z "${ATTACK_NAMESPACE:-}" ]; then
    ATTACK_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$binary"
fi
source scripts/packages.sh
install_packages ffmpeg gawk >/dev/null || { echo "attack-endings: could not install ffmpeg gawk" >&2; exit 1; }
data=$(pwd)
work=$(mktemp -d)
trap 'umount "$work"/full* 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
base=(--time 12:00:00.00 --dir "$data")

runs=0 problems=0 statuses="" report=""
problem() { problems=$((problems + 1)); report+="  $1"$'\n'; }

# complete FILE: a capture left behind is whole.
complete() {
    local f=$1
    [ -e "$f" ] || return 0
    [ -f "$f" ] || return 0
    case "$f" in
        *.wav) python3 - "$f" <<'EOF' || return 1
import struct, sys
d = open(sys.argv[1], 'rb').read()
sys.exit(not (len(d) >= 44 and d[:4] == b'RIFF' and struct.unpack('<I', d[4:8])[0] == len(d) - 8
              and struct.unpack('<I', d[40:44])[0] == len(d) - 44))
EOF
        ;;
        *.png) [ "$(tail -c 8 "$f" | head -c 4)" = IEND ] || return 1 ;;
        *.bin) [ "$(stat -c %s "$f")" = 16384 ] || return 1 ;;
        *.mkv) ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$f" \
                   2>/dev/null | grep -q '^[1-9]' || return 1 ;;
        *.txt) [ ! -s "$f" ] || [ "$(tail -c 1 "$f" | od -An -c | tr -d ' ')" = '\n' ] || return 1 ;;
    esac
}

# attempt ALLOWED DESCRIPTION ARGS...: one run; ALLOWED is a list of statuses
# like "4" or "0 2". Every file under out/ and full*/ must be complete after it.
attempt() {
    local allowed=$1 what=$2
    shift 2
    runs=$((runs + 1))
    timeout -k 5 120 "$binary" "${base[@]}" "$@" >stdout.txt 2>stderr.txt </dev/null
    check "$allowed" "$what" $?
}

# untouched ALLOWED DESCRIPTION ARGS...: a run refused before it began; the
# files made for it are still there, empty.
untouched() {
    local allowed=$1 what=$2 f
    shift 2
    runs=$((runs + 1))
    timeout -k 5 120 "$binary" "${base[@]}" "$@" >stdout.txt 2>stderr.txt </dev/null
    local status=$?
    for f in out/*; do
        [ ! -s "$f" ] || problem "$what: $f was written"
    done
    rm -rf out && mkdir -p out
    check "$allowed" "$what" "$status"
}

check() {
    local allowed=$1 what=$2 status=$3
    statuses+=" $status"
    # 137 is a hang the timeout ended, unless SIGKILL is what the class sends.
    if { [ "$status" = 124 ] || [ "$status" = 137 ]; } && [[ " $allowed " != *" $status "* ]]; then
        problem "$what: hung"
    elif [[ " $allowed " != *" $status "* ]]; then problem "$what: status $status ($(tail -1 stderr.txt))"; fi
    if grep -q -e 'ERROR: AddressSanitizer' -e 'runtime error:' -e 'ERROR: LeakSanitizer' stderr.txt; then
        problem "$what: sanitizer report"
    fi
    local f
    for f in out/* full*/*; do
        [ -e "$f" ] || continue
        complete "$f" || problem "$what: $f is incomplete"
    done
    rm -rf out full*/* 2>/dev/null
    mkdir -p out
}

row() {  # row CLASS
    local seen
    seen=$(tr ' ' '\n' <<<"$statuses" | sed '/^$/d' | sort -n | uniq -c | awk '{printf "%s%s x%s", s, $2, $1; s=", "}')
    echo "| $1 | $runs | $seen | $problems |"
    [ -z "$report" ] || printf '%s' "$report" >&2
    total_runs=$((total_runs + runs)) total_problems=$((total_problems + problems))
    runs=0 problems=0 statuses="" report=""
}
total_runs=0 total_problems=0
mkdir -p out

echo "| class | runs | exit statuses (status x runs) | problems |"
echo "|---|---|---|---|"

# Each capture in places it cannot be written.
captures=("--summary out/s.txt" "--trace out/t.txt" "--wav out/w.wav" "--opl-log out/o.txt"
          "--screenshot 2100:out/s.png" "--dump-vram 10:out/v.bin" "--record out/r.mkv")
frames_for() { case "$1" in *2100:*) echo 2100 ;; *) echo 300 ;; esac; }
# onto OPTION VALUE FILE RECORD: the arguments that aim the capture OPTION
# (given VALUE in the list above) at FILE, headless; --record, which takes
# only a name ending in .mkv, at RECORD and with its own front-end.
onto() {
    case "$1" in
        --record) printf '%s\n' --record "$4" ;;
        --screenshot | --dump-vram) printf '%s\n' --headless "$1" "${2%%:*}:$3" ;;
        *) printf '%s\n' --headless "$1" "$3" ;;
    esac
}
if [ "$(id -u)" = 0 ]; then
    # One page holds none of them; the larger disks fill up part of the way
    # through the whole show, or hold what it writes.
    for size in 4k 64k 1m; do
        mkdir -p "full$size" && mount -t tmpfs -o "size=$size" attack "full$size"
        for c in "${captures[@]}"; do
            read -r option path <<<"$c"
            if [ "$size" = 4k ]; then
                attempt 4 "$option on a $size disk" --headless --frames "$(frames_for "$c")" "$option" "${path/out\//full$size/}"
            else
                attempt "0 4" "$option on a $size disk" --headless "$option" "${path/out\//full$size/}"
            fi
        done
    done
    row "each capture on a full disk (4 KiB, 64 KiB, 1 MiB tmpfs; the whole show on the larger)"
fi
for c in "${captures[@]}"; do
    read -r option path <<<"$c"
    frames=$(frames_for "$c")
    ln -sf /dev/full out/full.mkv
    mapfile -t aimed < <(onto "$option" "$path" /dev/full out/full.mkv)
    attempt 4 "$option /dev/full" --frames "$frames" "${aimed[@]}"
done
row "each capture on /dev/full"
for c in "${captures[@]}"; do
    read -r option path <<<"$c"
    frames=$(frames_for "$c")
    for place in out/none/ out/a-file/; do
        touch out/a-file
        attempt 4 "$option in $place" --frames "$frames" $([ "$option" = --record ] || echo --headless) "$option" "${path/out\//$place}"
    done
    mkdir -p out/a-folder.mkv out/a-folder
    mapfile -t aimed < <(onto "$option" "$path" out/a-folder out/a-folder.mkv)
    attempt 4 "$option to a folder" --frames "$frames" "${aimed[@]}"
done
row "each capture in a missing folder, under a file, onto a folder"

# Named pipes: with no reader (refused before the run), with a reader that
# takes nothing, with one that takes 64 KiB and leaves. The reader has its
# end open before the run starts.
reader() {  # reader PIPE BYTES: takes BYTES, or nothing at all for 0
    python3 -c '
import os, select, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
open(sys.argv[1] + ".ready", "w").close()
want, taken = int(sys.argv[2]), 0
while want == 0:
    time.sleep(1)
while taken < want:
    select.select([fd], [], [], 0.1)
    try:
        taken += len(os.read(fd, min(4096, want - taken)))
    except BlockingIOError:
        pass
' "$1" "$2" &
    reader_pid=$!
    while [ ! -e "$1.ready" ] && kill -0 "$reader_pid" 2>/dev/null; do sleep 0.01; done
}
for c in "${captures[@]}" "--opl-ticks out/k.txt"; do
    read -r option path <<<"$c"
    pipe=out/pipe
    [ "$option" != --record ] || pipe=out/pipe.mkv
    for who in nobody nothing leaves; do
        mkfifo "$pipe"
        mapfile -t aimed < <(onto "$option" "$path" "$pipe" "$pipe")
        case $who in
            nobody) attempt 2 "$option to a pipe nobody reads" "${aimed[@]}" ;;
            nothing)
                reader "$pipe" 0
                attempt "0 4" "$option to a pipe whose reader takes nothing" --frames "$(frames_for "$c")" "${aimed[@]}"
                ;;
            leaves)
                reader "$pipe" 65536
                attempt "0 4" "$option to a pipe whose reader leaves" --frames "$(frames_for "$c")" "${aimed[@]}"
                ;;
        esac
        [ "$who" = nobody ] || { kill "$reader_pid" 2>/dev/null; wait "$reader_pid" 2>/dev/null; }
    done
done
row "each capture to a named pipe nobody reads, whose reader takes nothing, whose reader leaves"

# Two runs at once on one name, CGA and VGA: the file left must be one of
# the two runs' own, byte for byte (a video is left out: its muxer gives
# every file an identity of its own).
mkdir -p own
for c in "${captures[@]}" "--opl-ticks out/k.txt"; do
    read -r option path <<<"$c"
    [ "$option" != --record ] || continue
    frames=$(frames_for "$c")
    file=${path#*:}
    for adapter in cga vga; do
        mapfile -t aimed < <(onto "$option" "$path" "own/$adapter" "")
        timeout -k 5 120 "$binary" "${base[@]}" --adapter "$adapter" --frames "$frames" "${aimed[@]}" \
            >/dev/null 2>&1 </dev/null
    done
    mapfile -t aimed < <(onto "$option" "$path" "$file" "")
    runs=$((runs + 2))
    timeout -k 5 120 "$binary" "${base[@]}" --adapter cga --frames "$frames" "${aimed[@]}" \
        >stdout2.txt 2>stderr2.txt </dev/null &
    other=$!
    timeout -k 5 120 "$binary" "${base[@]}" --adapter vga --frames "$frames" "${aimed[@]}" \
        >stdout.txt 2>stderr.txt </dev/null
    status=$?
    wait "$other"
    second=$?
    if ! cmp -s "$file" own/cga && ! cmp -s "$file" own/vga; then problem "$option, two runs on one name: a mix"; fi
    statuses+=" $second"
    [ "$second" = 0 ] || problem "$option, two runs on one name: status $second ($(tail -1 stderr2.txt))"
    check 0 "$option, two runs on one name" "$status"
    rm -f own/*
done
row "two runs at once on one name (each capture but --record, CGA and VGA)"

# SIGKILL and SIGUSR1 (which ends a process at once, as SIGQUIT would were
# it not ignored in a script's background jobs) while each capture that grows
# with the run is being written, over an old file of its name: the old file
# stays as it was, and after SIGUSR1 no temporary file is left.
for sig in KILL USR1; do
    for c in "--summary out/s.txt" "--trace out/t.txt" "--wav out/w.wav" "--record out/r.mkv"; do
        read -r option path <<<"$c"
        mapfile -t aimed < <(onto "$option" "$path" "$path" "$path")
        timeout -k 5 120 "$binary" "${base[@]}" --frames 30 "${aimed[@]}" >/dev/null 2>&1 </dev/null
        cp "$path" own/old
        runs=$((runs + 1))
        # Not under timeout, which would take the signal itself.
        "$binary" "${base[@]}" "${aimed[@]}" >stdout.txt 2>stderr.txt </dev/null &
        pid=$!
        partial="out/.${path#out/}.partial-"
        # Once 64 KiB more than the old file are written, at the temporary name or (a program that writes
        # in place) at the name itself.
        past=$((($(stat -c %s "$path") + 65536) / 1024))
        deadline=$((SECONDS + 120))
        until [ -n "$(find out -maxdepth 1 \( -name "${partial#out/}*" -o -name "${path#out/}" \) -size +"$past"k)" ] ||
            ! kill -0 "$pid" 2>/dev/null || ((SECONDS > deadline)); do
            sleep 0.01
        done
        kill "-$sig" "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        status=$?
        cmp -s "$path" own/old || problem "SIG$sig during $option: the old $path was not kept"
        if [ "$sig" = USR1 ] && [ -n "$(find out -maxdepth 1 -name "${partial#out/}*")" ]; then
            problem "SIG$sig during $option: a temporary file is left"
        fi
        sleep 0.2  # a recording's ffmpeg finishes the temporary file it was given
        rm -f "$partial"*
        check "$((128 + $(kill -l "$sig")))" "SIG$sig during $option" "$status"
    done
done
rm -rf own
row "SIGKILL and SIGUSR1 during each capture that grows with the run, over an old file"

# Signals in the middle of a run, at frames all through the show: the
# summary goes to a FIFO read by awk, which sends the signal at line N.
for mode in headless wav record; do
    for sig in INT TERM HUP; do
        for at in 1 60 700 1500 2600 4500; do
            runs=$((runs + 1))
            rm -f fifo && mkfifo fifo
            case $mode in
                headless) extra=(--headless) ;;
                wav) extra=(--headless --wav out/w.wav) ;;
                record) extra=(--record out/r.mkv) ;;
            esac
            timeout -k 5 120 "$binary" "${base[@]}" "${extra[@]}" --summary fifo >stdout.txt 2>stderr.txt </dev/null &
            pid=$!
            gawk -v n="$at" -v pid="$pid" -v sig="$sig" 'NR == n { system("kill -" sig " " pid) } { print }' \
                <fifo >out/summary.txt
            wait "$pid"
            status=$?
            expected=$(( $(kill -l "$sig") + 128 ))
            check "$expected" "SIG$sig at frame $at ($mode)" "$status"
        done
    done
done
row "SIGINT, SIGTERM, SIGHUP at frames 1 to 4,500 (headless, --wav, --record)"

# Names for --record.
names=(- pipe:1 pipe:x.mkv -y -f.mkv x.avi x "" .mkv "tcp://127.0.0.1:9/x.mkv" "http://127.0.0.1:9/x.mkv"
       "file:out/f.mkv" "concat:a|b.mkv" "subfile,,start,0,end,1,,:x.mkv" "12:00.mkv" "out/a b.mkv" $'out/line\nbreak.mkv'
       "out/../out/up.mkv" "/dev/stdout" "out/none/x.mkv")
for name in "${names[@]}"; do
    attempt "0 2 4" "--record '$name'" --frames 30 --record "$name"
    # A name ffmpeg took for a protocol would have made no file of that name here.
done
rm -rf ./*.mkv tcp: http: file: concat:* subfile* 2>/dev/null
row "odd names for --record"

# Two outputs on one file: every pair of kinds, on one path, through a hard
# link, through a symbolic link; and each kind on the closing text's stream.
pairs=("--wav" "--summary" "--trace" "--opl-log" "--screenshot 10:" "--dump-vram 10:" "--record")
arg() {  # arg KIND PATH -> the option and its value
    case "$1" in *:) printf '%s\n%s\n' "${1% *}" "${1#* }$2" ;; *) printf '%s\n%s\n' "$1" "$2" ;; esac
}
for ((i = 0; i < ${#pairs[@]}; ++i)); do
    for ((j = i + 1; j < ${#pairs[@]}; ++j)); do
        for how in same hard symbolic; do
            touch out/a.mkv
            case $how in
                same) second=out/./a.mkv ;;
                hard) ln -f out/a.mkv out/b.mkv; second=out/b.mkv ;;
                symbolic) ln -sf a.mkv out/l.mkv; second=out/l.mkv ;;
            esac
            mapfile -t first < <(arg "${pairs[$i]}" out/a.mkv)
            mapfile -t other < <(arg "${pairs[$j]}" "$second")
            untouched 2 "${pairs[$i]} and ${pairs[$j]} ($how)" --headless "${first[@]}" "${other[@]}"
        done
    done
done
for kind in "${pairs[@]}"; do
    mapfile -t option < <(arg "$kind" /dev/stdout)
    attempt 2 "$kind /dev/stdout" --headless "${option[@]}"
done
row "two outputs on one file (21 pairs x 3 spellings, each kind on standard output)"

# Frames a run cannot reach, and options that would do nothing.
for frame in 5690 9999 18446744073709551615; do
    attempt 2 "--screenshot $frame" --headless --screenshot "$frame:out/s.png"
    attempt 2 "--dump-vram $frame" --headless --dump-vram "$frame:out/v.bin"
    attempt 2 "--start-frame $frame" --record out/r.mkv --start-frame "$frame"
done
attempt 2 "--screenshot past --frames" --headless --frames 300 --screenshot 301:out/s.png
attempt 2 "--start-frame past --frames" --record out/r.mkv --frames 300 --start-frame 301
for combo in "--adapter vga --ega-switch 3" "--adapter cga --ega-switch 3" "--headless --fullscreen" \
             "--terminal --fullscreen" "--headless --scale smooth" "--record out/r.mkv --scale integer" \
             "--headless --mute" "--record out/r.mkv --mute"; do
    # shellcheck disable=SC2086
    attempt 2 "$combo" $combo
done
DISPLAY='' WAYLAND_DISPLAY='' SDL_VIDEODRIVER='' attempt 2 "--window without a display" --window --frames 30
runs=$((runs + 1))
setsid -w timeout -k 5 120 "$binary" "${base[@]}" --terminal --frames 30 >stdout.txt 2>stderr.txt </dev/null
check 2 "--terminal without a terminal" $?
row "frames never reached, options that do nothing, front-ends that cannot start"

# Bad values for every option that takes a number.
values=(-1 0 1e3 0x10 " 5" "5 " +5 "" 18446744073709551616 99999999999999999999999 5.5 x)
# Each in a mode that takes it, so that only its value can be wrong.
for spec in "--frames|--headless" "--start-frame|--record out/r.mkv" "--ega-switch|--headless --adapter ega" \
            "--conventional-kb|--headless" "--near-heap-bytes|--headless"; do
    option=${spec%%|*}
    # An EGA set for a CGA-type display (switches 0-5) is a machine fault
    # (see "Machine faults" in docs/robustness.md).
    allowed="0 1 2"
    [ "$option" != --ega-switch ] || allowed="0 1 2 3"
    for value in "${values[@]}"; do
        # shellcheck disable=SC2086
        attempt "$allowed" "$option '$value'" ${spec#*|} --frames 30 "$option" "$value"
    done
done
for value in "${values[@]}" 24:00:00.00 12:60:00.00 12:00:00 12:00:00.000 -1:00:00.00; do
    attempt "0 2" "--time '$value'" --headless --frames 30 --time "$value"
    # A frame number and then a file name, which may hold colons of its own.
    attempt "0 2 4" "--screenshot '$value:'" --headless --frames 30 --screenshot "$value:out/s.png"
done
row "bad numbers for every numeric option, --time and frame numbers"

# A closed standard output.
for extra in "--headless" "--headless --summary out/s.txt" "--headless --wav out/w.wav" "--record out/r.mkv" "--record -"; do
    runs=$((runs + 1))
    # shellcheck disable=SC2086
    { timeout -k 5 120 "$binary" "${base[@]}" $extra --frames 300 2>stderr.txt </dev/null; echo $? >status.txt; } | true
    case "$extra" in *"record -"*) allowed=4 ;; *) allowed=0 ;; esac
    check "$allowed" "$extra with standard output closed" "$(cat status.txt)"
done
row "standard output closed"

echo
echo "$total_runs runs, $total_problems problems"
[ "$total_problems" = 0 ]
