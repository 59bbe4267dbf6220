# Sourced by the scripts that run a suite in parts, after they set parts_of
# (what the parts are of, such as "Windows"). `part NAME COMMAND...` runs the
# command and says how long it took and whether it passed; each such line is
# kept in results, and a part that fails sets failed.
results=()
failed=0
part() {
    local name=$1 start=$SECONDS outcome=passed
    shift
    echo "== $parts_of: $name"
    "$@" || { outcome=FAILED; failed=1; }
    results+=("$parts_of: $name $outcome in $((SECONDS - start)) s")
    echo "== ${results[-1]}"
}
