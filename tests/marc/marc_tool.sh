# Sourced by the MARC tool's test scripts: `marc_tool ARGS...` runs the
# shelvo-marc given (a Windows one under Wine), and WORK is a scratch folder
# named with Chinese characters and a blank, removed at the end.
# usage: source marc_tool.sh SHELVO-MARC
MARC_TOOL="$1"
marc_tool() {
    case "$MARC_TOOL" in
    *.exe) wine "$MARC_TOOL" "$@" ;;
    *) "$MARC_TOOL" "$@" ;;
    esac
}
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
WORK="$SCRATCH/图书 采购"
mkdir "$WORK"
