#!/usr/bin/env bash
# Judges the DOS build (MERIDOV.COM) in Debian's DOSBox against the emulated
# PC (build/release/meridovante), and its unreal-mode start-up in Bochs:
#   - Bochs: the start-up's unreal-mode routines reach beyond 64 KiB after
#     the switch, after BIOS calls and timer ticks, and again through the
#     vector-0Dh handler after the limits are reset; without the switch the
#     access faults;
#   - the refusals (the processor's answers faked by test builds), the
#     switches' errors, /F at frame 1 and 30;
#   - a monochrome machine (machine=hercules) refused with one line and
#     status 1; /D and /O on a CD-ROM drive and on a full floppy (FAT images
#     made with dosfstools and mtools): each file that could not be written
#     named with the reason, status 4, no cut file left, and the DOS shell
#     going on after each;
#   - on vgaonly, ega and cga at once: a whole show with /T 12:00:00.00 that
#     ends by itself with status 0 and the four closing lines, a dozen frames
#     over every effect equal byte for byte to the emulated PC's --dump-vram,
#     the /O log equal to --opl-ticks over every tick both runs completed,
#     and the show's ticks (its last, less the loading's beyond the emulated
#     PC's) within 1 % of 50.0013 a second over the show's
#     frames at the adapter's refresh rate.
# One line per check, then "N passed, N failed"; the exit status is 1 when
# any check failed.
#   scripts/check-dos.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages g++-multilib zip dosbox bochs bochsbios vgabios bochs-term dosfstools mtools
cmake --preset dos >/dev/null
cmake --build --preset dos -j4 >/dev/null
[ -x build/release/meridovante ] || scripts/setup.sh release >/dev/null
source tests/dos/dosbox.sh
# From here on every failure is a check's, counted and reported.
set +e

native=build/release/meridovante
com=build/dos/MERIDOV.COM
programs=build/dos/dos/programs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

note() { echo "        $*"; }

check() {  # NAME CONDITION-STATUS [DETAIL, shown when it failed]
    if [ "$2" -eq 0 ]; then
        passed=$((passed + 1))
        echo "ok      $1"
    else
        failed=$((failed + 1))
        echo "FAILED  $1${3:+: $3}"
    fi
}

crlf_free() { tr -d '\r' <"$1"; }

# ---------------------------------------------------------------------------
# Bochs, which enforces real-mode segment limits.
bochs_dir="$work/bochs"
mkdir -p "$bochs_dir"
cat >"$bochs_dir/bochsrc" <<EOF
megs: 16
romimage: file=/usr/share/bochs/BIOS-bochs-latest
vgaromimage: file=/usr/share/bochs/VGABIOS-lgpl-latest
floppya: 1_44=$PWD/build/dos/tests/dos/unreal/unreal_boot.img, status=inserted
boot: floppy
display_library: term
port_e9_hack: enabled=1
log: $bochs_dir/bochs.log
clock: sync=none
EOF
printf 'continue\nquit\n' >"$bochs_dir/rc"
# Bochs's exit status is 1 after the test's shutdown too: judged by its report.
TERM=dumb timeout -s INT -k 5 60 bochs -q -f "$bochs_dir/bochsrc" -rc "$bochs_dir/rc" \
    </dev/null >"$bochs_dir/out" 2>&1 || true
report=$(tr -d '\033' <"$bochs_dir/out" | grep -aE ': (exception 13|reaches|FAILED)|^(PASS|FAIL)$' || true)
echo "$report" | sed 's/^/        bochs: /'
echo "$report" | grep -qx PASS
check "unreal mode in Bochs (limits enforced)" $?

# ---------------------------------------------------------------------------
# Short runs on VGA, in one DOSBox.
quick="$work/quick"
dosbox_stage "$quick/cpu86" "$programs/CPU86.COM"
dosbox_stage "$quick/cpu286" "$programs/CPU286.COM"
dosbox_stage "$quick/cpuv86" "$programs/CPUV86.COM"
for sub in badsw help f1 f30 oom; do dosbox_stage "$quick/$sub" "$com"; done
cycles=$DOSBOX_JUDGE_CYCLES
echo "DOSBox $(dosbox -version 2>/dev/null | sed -n 's/^DOSBox version \([^,]*\),.*/\1/p' | head -1), dynamic core, fixed $cycles cycles"
dosbox_batch "$quick" vga "$cycles" <<'EOF'
cpu86 CPU86
cpu286 CPU286
cpuv86 CPUV86
badsw MERIDOV /T 25:00:00.00
help MERIDOV /?
f1 MERIDOV /T 12:00:00.00 /F 1 /D 0 /D 1 /D 2
f30 MERIDOV /T 12:00:00.00 /F 30 /D 29 /D 30 /D 31
oom LOADFIX -340 MERIDOV
EOF

refusal() {  # SUB LINE
    local out
    out=$(crlf_free "$quick/$1/OUT.TXT" 2>/dev/null || true)
    [ "$out" = "$2" ] && [ "$(dosbox_status "$quick/$1")" = 1 ]
    check "refusal ($1): \"$2\", status 1" $? "got \"$out\", status $(dosbox_status "$quick/$1")"
}
refusal cpu86 "MERIDOV needs a 386 or later"
refusal cpu286 "MERIDOV needs a 386 or later"
refusal cpuv86 "MERIDOV needs real mode: start it without EMM386"

grep -q 'bad switch "/T 25:00:00.00"' "$quick/badsw/OUT.TXT" && [ "$(dosbox_status "$quick/badsw")" = 2 ]
check "a bad /T value: one line, status 2" $?
grep -q '^MERIDOV \[/T HH:MM:SS.hh\]' "$quick/help/OUT.TXT" && [ "$(dosbox_status "$quick/help")" = 0 ]
check "/? lists the switches, status 0" $?

# DOSBox leaves 632 KB free; LOADFIX takes 340 of them, 305 are needed.
grep -qx 'FATAL: OUT OF MEMORY - FAILED TO ALLOCATE FROM FAR HEAP' <(crlf_free "$quick/oom/OUT.TXT")
check "out of memory: the one fatal line on the text screen" $?

closing=$("$native" --headless --time 12:00:00.00 --frames 1 2>/dev/null)
frames_after() {  # SUB N FRAMES... : ends after frame N, dumps equal, no later frame
    local sub=$1 last=$2 f ok=0 detail=""
    shift 2
    "$native" --headless --adapter vga --time 12:00:00.00 --frames "$last" \
        $(for f in "$@"; do [ "$f" -gt "$last" ] || echo "--dump-vram $f:$work/$sub-$f.bin"; done) >/dev/null
    [ "$(dosbox_status "$quick/$sub")" = 0 ] && [ "$(crlf_free "$quick/$sub/OUT.TXT")" = "$closing" ] || ok=1
    for f in "$@"; do
        local dos
        dos="$quick/$sub/$(printf 'V%05d.BIN' "$f")"
        if [ "$f" -le "$last" ]; then
            cmp -s <(head -c 16000 "$work/$sub-$f.bin") "$dos" || { ok=1; detail+=" frame $f differs"; }
        else
            [ ! -e "$dos" ] || { ok=1; detail+=" frame $f was presented"; }
        fi
    done
    check "/F $last ends after frame $last, frames $* as on the emulated PC" $ok "$detail"
}
frames_after f1 1 0 1 2
frames_after f30 30 29 30 31

# ---------------------------------------------------------------------------
# A monochrome machine, a read-only and a full drive: one line each, the
# status, no cut file, and the DOS shell working after it.
odd="$work/odd"
dosbox_stage "$odd/mono" "$com"
mkdir -p "$odd/alive"
dosbox_batch "$odd" hercules "$cycles" <<'EOF2'
mono MERIDOV
alive ECHO alive
EOF2
out=$(crlf_free "$odd/mono/OUT.TXT" 2>/dev/null)
[ "$out" = "MERIDOV needs a colour display: CGA, EGA or VGA" ] && [ "$(dosbox_status "$odd/mono")" = 1 ] &&
    grep -q alive "$odd/alive/OUT.TXT" 2>/dev/null
check "a monochrome machine (machine=hercules): \"$out\", status 1, the shell goes on" $?

# The CD-ROM drive D: holds the program and its data; the floppies A: and B:
# too, with 73 KB free on A: (four dumps) and 1 KB on B:. Output goes to C:.
dosbox_stage "$odd/cdrom" "$com"
floppy() {  # IMAGE FILLER-BYTES
    mkfs.fat -C "$1" 360 >/dev/null && mcopy -i "$1" "$com" ::/ && mmd -i "$1" ::/DATA &&
        mcopy -i "$1" data/* ::/DATA/ || return 1
    [ "$2" = 0 ] || { head -c "$2" /dev/zero >"$odd/filler" && mcopy -i "$1" "$odd/filler" ::/FILLER; }
}
floppy "$odd/a.img" 0 && floppy "$odd/b.img" $((73728 - 1024))
check "the floppy images for a full drive" $?
for sub in rod roo fulld fullo; do mkdir -p "$odd/$sub"; done
{
    printf 'mount d "%s" -t cdrom\nimgmount a "%s" -t floppy\nimgmount b "%s" -t floppy\n' \
        "$odd/cdrom" "$odd/a.img" "$odd/b.img"
    printf 'd:\n'
    dosbox_command_lines_to 'C:\ROD\' MERIDOV /T 12:00:00.00 /D 1 /F 2
    dosbox_command_lines_to 'C:\ROO\' MERIDOV /T 12:00:00.00 /O /F 2
    printf 'a:\n'
    dosbox_command_lines_to 'C:\FULLD\' MERIDOV /T 12:00:00.00 /D 1 /D 2 /D 3 /D 4 /D 5 /D 6 /F 7
    printf 'b:\n'
    dosbox_command_lines_to 'C:\FULLO\' MERIDOV /T 12:00:00.00 /O /F 300
    printf 'c:\n'
    dosbox_command_lines_to 'C:\ALIVE\' ECHO alive
} | dosbox_start "$odd" vga "$cycles"

cut_files() {  # SUB LINES NAME: the program's lines in SUB, and status 4
    local dir=$1 expected=$2 name=$3
    out=$(crlf_free "$odd/$dir/OUT.TXT" 2>/dev/null | grep '^MERIDOV:')
    [ "$out" = "$expected" ] && [ "$(dosbox_status "$odd/$dir")" = 4 ]
    check "$name: the lines, status 4" $? "got \"$out\", status $(dosbox_status "$odd/$dir")"
}
cut_files rod "MERIDOV: V00001.BIN could not be written: the drive would not create it" "/D on a CD-ROM drive"
[ ! -e "$odd/cdrom/V00001.BIN" ]
check "/D on a CD-ROM drive: no V00001.BIN" $?
cut_files roo "MERIDOV: OPL.LOG could not be written: the drive would not create it" "/O on a CD-ROM drive"
cut_files fulld "MERIDOV: V00005.BIN could not be written: the disk is full
MERIDOV: V00006.BIN could not be written: the disk is full" "/D on a full drive"
listing=$(mdir -b -i "$odd/a.img" ::/ | sed 's|^::/||; s|/$||' | sort | tr '\n' ' ')
sizes=$(for f in 1 2 3 4; do mtype -i "$odd/a.img" "::/V0000$f.BIN" | wc -c; done | tr '\n' ' ')
[ "$listing" = "DATA MERIDOV.COM V00001.BIN V00002.BIN V00003.BIN V00004.BIN " ] &&
    [ "$sizes" = "16000 16000 16000 16000 " ]
check "/D on a full drive: the four dumps that fit, whole, and no cut one" $? "files: $listing; sizes: $sizes"
cut_files fullo "MERIDOV: OPL.LOG could not be written: the disk is full" "/O on a full drive"
! mdir -b -i "$odd/b.img" ::/ | grep -qi opl
check "/O on a full drive: no OPL.LOG left" $?
grep -q alive "$odd/alive/OUT.TXT" 2>/dev/null
check "the DOS shell goes on after them" $?

# ---------------------------------------------------------------------------
# Whole shows, the three adapters at once.
dumps=(0 100 470 700 1200 2100 2196 2300 2600 2850 2969 4000 5689)
show_args="/T 12:00:00.00 /O$(for f in "${dumps[@]}"; do printf ' /D %s' "$f"; done)"
pids=()
for adapter in vga ega cga; do
    dosbox_stage "$work/$adapter" "$com"
    dosbox_run "$work/$adapter" "$adapter" "$cycles" MERIDOV $show_args &
    pids+=($!)
done
for adapter in vga ega cga; do
    "$native" --headless --adapter "$adapter" --time 12:00:00.00 --opl-ticks "$work/$adapter.ticks" \
        $(for f in "${dumps[@]}"; do echo "--dump-vram $f:$work/$adapter-$f.bin"; done) >"$work/$adapter.out"
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

# DOSBox's refresh rates (tests/dos/dosbox.sh): its EGA's is not a real
# card's, so its show lasts longer there and the tick check takes DOSBox's.
declare -A refresh=([vga]=$DOSBOX_VGA_HZ [cga]=$DOSBOX_CGA_HZ [ega]=$DOSBOX_EGA_HZ)
declare -A card=([vga]=$DOSBOX_VGA_HZ [cga]=$DOSBOX_CGA_HZ [ega]=$REAL_EGA_HZ)
show_frames=5689
for adapter in vga ega cga; do
    dir="$work/$adapter"
    [ "$(dosbox_status "$dir")" = 0 ] && [ "$(crlf_free "$dir/OUT.TXT")" = "$(cat "$work/$adapter.out")" ]
    check "$adapter: the whole show ends by itself, status 0, the four closing lines" $? \
        "status $(dosbox_status "$dir")"

    differ=""
    for f in "${dumps[@]}"; do
        cmp -s <(head -c 16000 "$work/$adapter-$f.bin") "$dir/$(printf 'V%05d.BIN' "$f")" || differ+=" $f"
    done
    [ -z "$differ" ]
    check "$adapter: frames ${dumps[*]} equal the emulated PC's" $? "${differ:+differ:$differ}"

    # The emulated PC loads in no time, so its tune plays from tick 1; in
    # DOSBox the loading takes a tick or two of real time. The logs are
    # compared with the first playing ticks aligned.
    crlf_free "$dir/OPL.LOG" >"$dir/opl.txt" 2>/dev/null || true
    read -r dos_first dos_last < <(awk '$1>0 && !f {f=$1} {l=$1} END {print f+0, l+0}' "$dir/opl.txt")
    read -r pc_first pc_last < <(awk '$1>0 && !f {f=$1} {l=$1} END {print f+0, l+0}' "$work/$adapter.ticks")
    shift_by=$((dos_first - pc_first))
    upto=$((pc_last < dos_last - shift_by ? pc_last : dos_last - shift_by))
    awk -v s="$shift_by" -v u="$upto" '{t = $1 > 0 ? $1 - s : 0} t < u {print t, $2, $3}' "$dir/opl.txt" >"$dir/opl.cmp"
    awk -v u="$upto" '$1 < u' "$work/$adapter.ticks" >"$dir/pc.cmp"
    lines=$(wc -l <"$dir/pc.cmp")
    cmp -s "$dir/opl.cmp" "$dir/pc.cmp" && [ "$dos_first" -gt 0 ] && [ "$lines" -gt 20000 ]
    check "$adapter: /O equals --opl-ticks over ticks 0-$((upto - 1)) ($lines writes)" $?
    note "the tune's first tick: $dos_first in DOSBox, $pc_first on the emulated PC (which loads in no time)"

    expected=$(awk -v f=$show_frames -v r="${refresh[$adapter]}" 'BEGIN {printf "%.1f", 1193182 / 23863 * f / r}')
    # The show's ticks: the loading's extra ticks before the tune's first
    # step (DOSBox's, beyond our PC's) are not the show's.
    show_ticks=$((dos_last - shift_by))
    off=$(awk -v t="$show_ticks" -v e="$expected" 'BEGIN {printf "%+.2f", 100 * (t - e) / e}')
    awk -v o="$off" 'BEGIN {exit !(o <= 1 && o >= -1)}'
    check "$adapter: the show's ticks $show_ticks, $off % from $expected (5689 frames at ${refresh[$adapter]} Hz)" $?
    [ "${refresh[$adapter]}" = "${card[$adapter]}" ] ||
        note "DOSBox's $adapter refreshes at ${refresh[$adapter]} Hz, a real card at ${card[$adapter]} Hz"
done

echo
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
