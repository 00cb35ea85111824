# Sourced by the scripts that check the program from outside: each check
# prints one line, "ok: DESCRIPTION" or "FAILED: DESCRIPTION", and a failed
# one is counted; the script ends with exit $((failures > 0)).
failures=0
check() {  # check DESCRIPTION COMMAND...
    if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
