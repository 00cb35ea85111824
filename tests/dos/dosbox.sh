# Sourced: runs DOS programs in Debian's dosbox (0.74) without a display.
#
#   dosbox_run FOLDER MACHINE CYCLES COMMAND...
#
# Mounts FOLDER as C:, runs COMMAND there with its standard output in
# OUT.TXT and its exit status (0-3) in RC.TXT, and ends DOSBox. MACHINE is
# cga, ega or vga; CYCLES a fixed count of instructions per millisecond
# (the dynamic core). Nothing else of the host is reached: DOSBox sees
# FOLDER only.

dosbox_machine() {
    case "$1" in
        cga) echo cga ;;
        ega) echo ega ;;
        vga) echo vgaonly ;;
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

dosbox_run() {
    local folder=$1 adapter=$2 cycles=$3
    shift 3
    local conf="$folder/DOSBOX.CNF"
    {
        dosbox_settings "$adapter" "$cycles"
        printf '[autoexec]\nmount c "%s"\nc:\n' "$folder"
        printf '%s > OUT.TXT\n' "$*"
        # A false IF still creates the file of its redirection: append, so
        # that RC.TXT ends up holding one line per level reached.
        printf 'IF ERRORLEVEL %d ECHO %d >> RC.TXT\n' 1 1 2 2 3 3
        printf 'exit\n'
    } >"$conf"
    rm -f "$folder/OUT.TXT" "$folder/RC.TXT"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 10 "${DOSBOX_TIMEOUT:-300}" \
        dosbox -conf "$conf" -exit >"$folder/DOSBOX.LOG" 2>&1
}

# The exit status dosbox_run recorded.
dosbox_status() {
    local rc="$1/RC.TXT" last
    [ -f "$rc" ] || { echo "none"; return; }
    last=$(tr -d '\r ' <"$rc" | grep -v '^$' | tail -1)
    echo "${last:-0}"
}
