# Sourced: runs DOS programs in Debian's dosbox (0.74) without a display.
#
#   dosbox_run FOLDER ADAPTER CYCLES COMMAND...
#       Mounts FOLDER as C:, runs COMMAND there with its standard output in
#       OUT.TXT and its exit status (0-4) in RC.TXT, and ends DOSBox.
#   dosbox_batch FOLDER ADAPTER CYCLES  < lines "SUBFOLDER COMMAND..."
#       The same for several commands in one DOSBox, each in its subfolder
#       of FOLDER (with its own OUT.TXT and RC.TXT).
#   dosbox_status FOLDER
#       The exit status recorded there.
#   dosbox_stage FOLDER PROGRAM
#       Makes FOLDER a place to run PROGRAM in: the program, and data/
#       beside it (from the current folder, the repository's root).
#   dosbox_window_conf FOLDER ADAPTER CYCLES COMMAND
#       The configuration of a run in a window, as scripts/run-dos.sh plays
#       the show: FOLDER as C:, the line COMMAND run there, then the end.
#
# ADAPTER is cga, ega, vga or hercules (a monochrome machine); CYCLES a fixed count of instructions per
# millisecond (the dynamic core). DOSBox sees FOLDER only.

# The cycles scripts/run-dos.sh, scripts/check-dos.sh and the web page's
# DOSBox run the show at: the least at which no frame of the whole show is
# late on any adapter, 10,250 on VGA (scripts/measure-dos.sh,
# docs/performance.md), plus a quarter.
DOSBOX_CYCLES=${DOSBOX_CYCLES:-12800}
DOSBOX_JUDGE_CYCLES=${DOSBOX_JUDGE_CYCLES:-$DOSBOX_CYCLES}

# The refresh rates DOSBox 0.74 shows the 160x100 mode at. VGA and CGA: those
# of the cards, 28.322 MHz / (900 x 449) and 14.318 MHz / (912 x 262). EGA:
# 14.318 MHz / (744 x 366): DOSBox 0.74's mode table selects the 14.318 MHz
# clock for the 350-line text mode, where a real EGA on an Enhanced Color
# Display runs it from the 16.257 MHz crystal, 59.7017 Hz (later DOSBox
# versions select that clock; docs/faithful-oddities.md).
DOSBOX_VGA_HZ=70.0863
DOSBOX_CGA_HZ=59.9227
DOSBOX_EGA_HZ=52.5815
REAL_EGA_HZ=59.7017

dosbox_machine() {
    case "$1" in
        cga) echo cga ;;
        ega) echo ega ;;
        vga) echo vgaonly ;;
        hercules) echo hercules ;;
        *) echo "dosbox_machine: no adapter '$1'" >&2; return 1 ;;
    esac
}

# The [sdl]...[mixer] part of a configuration: an AdLib (a Sound Blaster 1.0's
# OPL2 at 388h), the dynamic core at fixed cycles.
dosbox_settings() {
    local machine cycles=$2
    machine=$(dosbox_machine "$1") || return 1
    cat <<CONF
[sdl]
output=surface
[dosbox]
machine=$machine
memsize=16
[cpu]
core=dynamic
cputype=386
cycles=fixed $cycles
[sblaster]
sbtype=sb1
oplmode=opl2
[speaker]
pcspeaker=false
tandy=off
disney=false
CONF
}

dosbox_stage() {
    mkdir -p "$1"
    cp "$2" "$1/"
    cp -r data "$1/data"
}

dosbox_window_conf() {
    dosbox_settings "$2" "$3" || return 1
    printf '[render]\naspect=true\nscaler=normal3x\n'
    printf '[autoexec]\nmount c "%s"\nc:\n%s\nexit\n' "$1" "$4"
}

# The autoexec lines that run one command in the current folder.
dosbox_command_lines() { dosbox_command_lines_to "" "$@"; }

# The same with OUT.TXT and RC.TXT in the DOS folder PREFIX (C:\SUB\, say).
dosbox_command_lines_to() {
    local prefix=$1
    shift
    printf '%s > %sOUT.TXT\n' "$*" "$prefix"
    # A false IF still creates the file of its redirection: append, so that
    # RC.TXT ends up holding one line per level reached.
    local level
    for level in 1 2 3 4; do printf 'IF ERRORLEVEL %d ECHO %d >> %sRC.TXT\n' "$level" "$level" "$prefix"; done
}

# Runs DOSBox on FOLDER with the autoexec lines of standard input.
dosbox_start() {
    local folder=$1 adapter=$2 cycles=$3 conf="$1/DOSBOX.CNF"
    {
        dosbox_settings "$adapter" "$cycles"
        printf '[autoexec]\nmount c "%s"\nc:\n' "$folder"
        cat
        printf 'exit\n'
    } >"$conf"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 10 "${DOSBOX_TIMEOUT:-300}" \
        dosbox -conf "$conf" -exit >"$folder/DOSBOX.LOG" 2>&1
}

dosbox_run() {
    local folder=$1 adapter=$2 cycles=$3
    shift 3
    rm -f "$folder/OUT.TXT" "$folder/RC.TXT"
    dosbox_command_lines "$@" | dosbox_start "$folder" "$adapter" "$cycles"
}

dosbox_batch() {
    local folder=$1 adapter=$2 cycles=$3 sub command
    while read -r sub command; do
        rm -f "$folder/$sub/OUT.TXT" "$folder/$sub/RC.TXT"
        printf 'cd \\%s\n' "$sub"
        dosbox_command_lines "$command"
        printf 'cd \\\n'
    done | dosbox_start "$folder" "$adapter" "$cycles"
}

# The exit status dosbox_run recorded.
dosbox_status() {
    local rc="$1/RC.TXT" last
    [ -f "$rc" ] || { echo "none"; return; }
    last=$(tr -d '\r ' <"$rc" | grep -v '^$' | tail -1)
    echo "${last:-0}"
}
