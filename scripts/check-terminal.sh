#!/usr/bin/env bash
# Checks the terminal front-end in a tmux pane.
#   scripts/check-terminal.sh [BINARY]
# BINARY defaults to build/release/meridovante.
#  1. The pane shows the picture as half blocks ("▀") in truecolour (the
#     pane says COLORTERM=truecolor), not all black, while the demo runs.
#  2. Ctrl+C ends the demo the normal way: the closing text appears on the
#     main screen (the alternate screen is left, the cursor is visible again)
#     and the status is 130.
#  3. The terminal's input mode is back: the shell in the pane echoes typing.
# The pane's contents are kept in build/check-terminal.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages tmux || { echo "FAILED: could not install tmux"; exit 1; }
[ -n "${1:-}" ] || [ -x build/release/meridovante ] || scripts/setup.sh release >/dev/null
binary=$(realpath "${1:-build/release/meridovante}")
out=build/check-terminal
mkdir -p "$out"
source scripts/checks.sh
socket="meridovante-check-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null' EXIT

# A 160x50 pane running an interactive shell, in which the demo runs.
tmux -L "$socket" -f /dev/null new-session -d -s check -x 160 -y 50 "env PS1='$ ' bash --norc -i"
tmux -L "$socket" set -g default-terminal tmux-256color >/dev/null
sleep 0.5
tmux -L "$socket" send-keys -t check "stty -a > $out/stty-before.txt; COLORTERM=truecolor $binary --terminal --mute --time 12:00:00.00; echo status=\$?" Enter
# The first seconds show the group logo fading in and out: look until a lit picture shows.
for _ in $(seq 40); do
    sleep 0.5
    tmux -L "$socket" capture-pane -t check -e -p >"$out/pane-running.txt"
    blocks=$(grep -o "▀" "$out/pane-running.txt" | wc -l)
    colours=$(grep -o $'\e\\[[0-9;]*38;2;[0-9;]*' "$out/pane-running.txt" | sed 's/.*38;2;\([0-9]*;[0-9]*;[0-9]*\).*/\1/' | sort -u)
    lit=$(echo "$colours" | grep -vc '^0;0;0$')
    [ "$lit" -gt 0 ] && [ "$blocks" -gt 1000 ] && break
done
echo "running: $blocks half blocks, $(echo "$colours" | wc -l) foreground colours ($lit not black)"
check "the pane shows half blocks" test "$blocks" -gt 1000
check "in truecolour, not all black" test "$lit" -gt 0
check "on the alternate screen" test "$(tmux -L "$socket" display -p -t check '#{alternate_on}')" = 1

tmux -L "$socket" send-keys -t check C-c
sleep 2
tmux -L "$socket" capture-pane -t check -e -p >"$out/pane-after.txt"
plain=$(tmux -L "$socket" capture-pane -t check -p)
check "Ctrl+C: the closing text on the main screen" grep -q "A COVID-inspired demo by:" <<<"$plain"
check "status 130" grep -q "status=130" <<<"$plain"
check "the alternate screen is left" test "$(tmux -L "$socket" display -p -t check '#{alternate_on}')" = 0
check "the cursor is visible" test "$(tmux -L "$socket" display -p -t check '#{cursor_flag}')" = 1
check "no half blocks or colours remain" bash -c "! grep -q -e '▀' -e '38;2;' '$out/pane-after.txt'"
tmux -L "$socket" send-keys -t check "stty -a > $out/stty-after.txt; echo typed-back" Enter
sleep 1
check "the input mode is as before" cmp -s "$out/stty-before.txt" "$out/stty-after.txt"
check "typing echoes again" grep -q "echo typed-back" <<<"$(tmux -L "$socket" capture-pane -t check -p)"
echo "--- the pane after Ctrl+C:"
tmux -L "$socket" capture-pane -t check -p | grep -v '^$'
exit $((failures > 0))
