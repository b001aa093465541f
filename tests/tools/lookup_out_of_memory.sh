#!/bin/sh
# shelvo-lookup when memory runs out: it must report what the window's error
# box would say and end with status 1, not abort; so when the whole file
# cannot be read into memory.
tool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'THIS IS BIANMA DATA\r\n' >"$dir/holdings.txt"
# One line of 512 MB (a hole of zeros, nothing on the disk): the whole line is
# held in memory, more than the 256 MB the tool may have.
truncate -s 512M "$dir/holdings.txt"
failed=0
for mode in "title x" "--keys title"; do
    set -- $mode
    if [ "$1" = "--keys" ]; then
        output=$( (ulimit -v 262144 && echo x | "$tool" --keys "$dir/holdings.txt" "$2") 2>&1)
    else
        output=$( (ulimit -v 262144 && "$tool" "$dir/holdings.txt" "$1" "$2") 2>&1)
    fi
    status=$?
    echo "$mode: status $status: $output"
    [ "$status" -eq 1 ] && [ "$output" = "shelvo-lookup: std::bad_alloc." ] || failed=1
done
exit $failed
