# Sourced by the scripts that run windows with sound on a machine that may have
# no display or sound card:
#   start_desktop DIR    a private Xvfb (exports DISPLAY) and PulseAudio server
#                        with a null sink (exports PULSE_SERVER), their logs in
#                        DIR; both end when the calling script exits (a
#                        script with an EXIT trap of its own kills
#                        "${desktop_pids[@]}" in it)
#   find_window NAME     prints the id of a visible window called NAME (an
#                        extended regular expression) once there is one, for
#                        ten seconds at most (needs xdotool)
# Needs the packages xvfb and pulseaudio.
start_desktop() {
    local dir number
    mkdir -p "$1/pulse"
    dir=$(realpath "$1")  # PulseAudio's socket path must be absolute
    exec 5<> <(:)
    Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
    desktop_pids+=($!)
    read -r -t 10 number <&5 || { echo "Xvfb did not start (see $dir/xvfb.log)" >&2; return 1; }
    export DISPLAY=":$number"
    XDG_RUNTIME_DIR=$dir/pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --load="module-null-sink sink_name=null" \
        --load="module-native-protocol-unix socket=$dir/pulse/native auth-anonymous=1" >"$dir/pulse.log" 2>&1 &
    desktop_pids+=($!)
    for _ in $(seq 50); do [ -S "$dir/pulse/native" ] && break; sleep 0.1; done
    [ -S "$dir/pulse/native" ] || { echo "PulseAudio did not start (see $dir/pulse.log)" >&2; return 1; }
    export PULSE_SERVER="unix:$dir/pulse/native"
    # A caller with an EXIT trap of its own kills desktop_pids there.
    [ -n "$(trap -p EXIT)" ] || trap 'kill "${desktop_pids[@]}" 2>/dev/null' EXIT
}
find_window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
desktop_pids=()
